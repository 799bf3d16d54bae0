/*
 * Leads from the language list to the notice on the usage data. A chosen language is saved with
 * its country, then the server is asked for the software version and, if the program is up to
 * date, for the site. Lost connections go on to the notice, while a version answer other than up
 * to date leaves this chain for the shell's update check. The notice's button enables file
 * transfer and announces the end. m_querySent tells each finish slot whether its request went out;
 * init must run before ShowView.
 */
#include "gui/controllers/language/LanguageSelectionController.h"

#include "gui/core/Constants.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/ServerFlow.h"
#include "gui/errors/ErrorCode.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageSelectionView.h"

namespace ZorivanLorix {

namespace {
// The country of a language that none of the countries carries.
const QString kFallbackCountry = QStringLiteral("DE");
const QString kFallbackCountryCode = QStringLiteral("2");
const QString kProgramUpdateOffered = QStringLiteral("100");
// The one result code with which the flow goes on to resolve the site.
const QString kProgramUpToDate = QStringLiteral("103");
// The server error that is raised to a critical one; other server errors lead straight to the
// notice.
const QString kUnsupportedClient = QStringLiteral("FS203");
} // namespace

LanguageSelectionController::LanguageSelectionController(const ControllerPeers& managers)
    : m_peers(managers) {}

LanguageSelectionController::~LanguageSelectionController() = default;

void LanguageSelectionController::init(LanguageSelectionView* languageView,
                                       DataTransmissionConfirmationView* consentView) {
    if (!languageView || !consentView) {
        pendingErrorDetail = QStringLiteral("Could not allocate resources!");
        throw createCriticalApplicationException(CG2008, false);
    }
    m_languageView = languageView;
    m_consentView = consentView;
    // Managers given to the constructor are kept, and only the null ones are filled in.
    m_peers =
        m_peers.filled(ControllerPeers::Settings | ControllerPeers::Queries | ControllerPeers::Progress);
    connect(m_languageView, &LanguageSelectionView::signal_LanguageSelected, this,
            &LanguageSelectionController::SetLanguage);
    connect(m_consentView, &DataTransmissionConfirmationView::nextButtonClicked, this,
            &LanguageSelectionController::EnableDataTransmission);
}

void LanguageSelectionController::ShowView() {
    try {
        fillLanguageList();
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        handleCriticalException(error);
    }
    m_languageView->raise();
    m_languageView->show();
}

void LanguageSelectionController::fillLanguageList() {
    m_languageView->clearList();
    const LanguageTable languages = m_peers.settings->getLanguages();
    if (languages.isEmpty())
        throw createCriticalApplicationException(CG2008, false);
    const CountryEntryList countries = m_peers.settings->getCountries();
    for (const LanguageEntry& language : languages) {
        // The first country with the language's code supplies the flag, and the break keeps a
        // language from being listed twice when several countries share that code. A language
        // without such a country is not listed.
        for (const CountryEntry& country : countries) {
            if (country.code == language.code) {
                m_languageView->addLanguageEntry(country.flagPath, language.displayName);
                break;
            }
        }
    }
}

void LanguageSelectionController::SetLanguage(QString name) {
    const LanguageEntry language = m_peers.settings->getLanguages().value(name);
    // The whole record is read, changed and written back, so the user's other settings survive.
    UserSettingsRecord settings = m_peers.settings->getUserSettings();
    settings.languageCode = language.code;
    settings.languageToken = language.token;
    const CountryEntryList countries = m_peers.settings->getCountries();
    try {
        // Thrown before setUserSettings, so without countries the language is not saved either.
        if (countries.isEmpty())
            throw createCriticalApplicationException(CG2008, false);
        // The fallback is set first and stays unless a country matches. Letter case is ignored, so
        // ab matches AB, and the first match wins.
        settings.country = kFallbackCountry;
        settings.countryCode = kFallbackCountryCode;
        for (const CountryEntry& country : countries) {
            if (country.code.compare(language.code, Qt::CaseInsensitive) == 0) {
                settings.country = country.token;
                settings.countryCode = country.code;
                break;
            }
        }
        m_peers.settings->setUserSettings(settings);
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        m_languageView->hide();
        handleCriticalException(error);
    }
    // Set before the call because the last callback clears it when the request cannot go out. If
    // it is cleared by the time queryOnce returns, the finish slot is called directly below and
    // takes the road of a lost connection.
    m_querySent = true;
    queryOnce(
        *m_peers.queries, GET_SOFTWARE_VERSION, {}, this, [this]() { CheckLorixVersionFinishSlot(); },
        [this]() { m_querySent = false; });
    // Started before the direct call below, so that the finish slot has a running wait to end.
    m_peers.progress->startNetworkOperation();
    if (!m_querySent)
        CheckLorixVersionFinishSlot();
}

void LanguageSelectionController::CheckLorixVersionFinishSlot() {
    SoftwareFileInfo answer;
    try {
        // An unsent request has no result to read; throwing here gives it the same handling as a
        // connection lost on the way.
        if (!m_querySent)
            throw createConnectionLostException(CG2009, true);
        m_peers.queries->getSoftwareVersionResult(answer);
    } catch (const boost::shared_ptr<ServerException>& error) {
        if (error->getErrorCode()->code == kUnsupportedClient)
            handleCriticalException(createCriticalApplicationException(CG2008, false));
        // The wait ends before the notice, or the window would stay disabled and could not be closed.
        m_peers.progress->runNetworkOperationFinish();
        showConsent();
        return;
    } catch (const boost::shared_ptr<ConnectionLostException>&) {
        m_peers.progress->runNetworkOperationFinish();
        showConsent();
        return;
    }
    if (answer.resultCode != kProgramUpToDate) {
        // The program-update check of the menu asks again and offers the update; it keeps its own wait and
        // its own flow of server requests, as when the menu asks for it.
        m_peers.progress->runNetworkOperationFinish();
        if (IUserInteractionManager* shell = IUserInteractionManager::registered()) {
            ServerFlow::begin();
            shell->slot_checkSoftwareUpToDate_fromMenu();
        }
        return;
    }
    // The wait begun in SetLanguage is still running and covers this second request too;
    // CallResolveSiteFinishSlot ends it.
    m_querySent = true;
    queryOnce(
        *m_peers.queries, RESOLVE_SITE, {}, this, [this]() { CallResolveSiteFinishSlot(); },
        [this]() { m_querySent = false; });
    if (!m_querySent)
        CallResolveSiteFinishSlot();
}

void LanguageSelectionController::CallResolveSiteFinishSlot() {
    m_peers.progress->runNetworkOperationFinish();
    WebsiteInfo site;
    if (m_querySent) {
        // Either failure only empties the address and is not shown, so an unresolved site does not
        // hold up the first start.
        try {
            m_peers.queries->getResolveSiteResult(site);
        } catch (const boost::shared_ptr<ServerException>&) {
            site.url.clear();
        } catch (const boost::shared_ptr<ConnectionLostException>&) {
            site.url.clear();
        }
    }
    // Also an empty one: the shop resolves the site again when it needs it.
    m_peers.settings->setResolvedSite(site.url);
    showConsent();
}

// The failed version check and the end of the site request both arrive here, after the wait has
// been ended.
void LanguageSelectionController::showConsent() {
    m_consentView->raise();
    m_consentView->show();
}

void LanguageSelectionController::EnableDataTransmission() {
    try {
        UserSettingsRecord settings = m_peers.settings->getUserSettings();
        settings.fileTransferEnabled = true;
        m_peers.settings->setUserSettings(settings);
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        m_consentView->hide();
        handleCriticalException(error);
    }
    // LanguagePage ties this signal to the window's controls and the next one to its given end, so
    // the controls are back before the following step begins.
    Q_EMIT enableAllButtons_signal();
    Q_EMIT languageSelectionFinished();
}

} // namespace ZorivanLorix
