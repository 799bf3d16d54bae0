#include "gui/shell/PageSwitcher.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMenuBar>
#include <QMutexLocker>
#include <QWebEngineView>
#include <algorithm>

#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/core/Constants.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/shell/ShellTexts.h"
#include "gui/views/common/AbstractView.h"
#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/CopyrightView.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/DeviceConnectionMessageView.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/download/ContentNotFitInfoView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
// A later child lies over an earlier one.
int stackingPlace(QWidget* widget) {
    return widget->parentWidget()->children().indexOf(widget);
}

// A question that waits for its answer in a loop of its own.
bool hasItsOwnWait(QWidget* widget) {
    return dynamic_cast<AbstractView*>(widget) || qobject_cast<IntegrityCheckPopUp*>(widget);
}
} // namespace

PageSwitcher::PageSwitcher(IPageSwitcherHost& host, LorixMainWindow& window)
    : QObject(nullptr), m_host(host), m_window(window) {}

void PageSwitcher::build(LorixSplash* splash) {
    m_views.build(m_window, splash);
    ShellViews& v = m_views;
    registerPage(v.welcome);
    registerPage(v.progress);
    registerPage(v.downloadContent);
    registerPage(v.productGroupSelection);
    registerPageReset([selectDownload = v.selectDownload]() { selectDownload->hide(); });
    registerPage(v.deviceUpdateOffer);
    registerPage(v.settings);
    registerPage(v.languageSelection);
    registerPage(v.waitView);
    registerPage(v.shopWebView);
    registerPage(v.about);
    registerPage(v.feedback);
    registerPageReset([confirmation = v.confirmation]() { confirmation->closeView(); });
    registerPage(v.beta);
    registerPage(v.dataTransmissionConfirmation);
    registerPage(v.programUpdateOffer);
    registerPage(v.contentNotFit);
    registerPage(v.backupManager);
    registerPage(v.createBackupView);
    for (IQuestionView* question : {v.backupDeleteQuestion, v.backupRestoreQuestion, v.backupUpdateQuestion,
                                    v.mySystemFirstQuestion, v.mySystemSecondQuestion})
        registerPage(question->questionWidget());
    registerPage(v.deviceConnection);
    registerPageReset([confirmation = v.secondConfirmation]() { confirmation->closeView(); });
    registerPage(v.backupTypeSelection);
    registerPage(v.deviceRestoreMessage);
    // The views made later, as modal views and the integrity question, take their place and the busy
    // state from here.
    ViewFactory::setWorkArea(v.workArea);
    if (v.integrityCheckPopUp)
        v.integrityCheckPopUp->setWorkArea(this);
}

void PageSwitcher::registerPage(QWidget* page) {
    if (!page)
        return;
    QPointer<QWidget> guarded(page);
    m_resets.push_back([guarded]() {
        if (guarded)
            guarded->hide();
    });
}

void PageSwitcher::registerPageReset(std::function<void()> reset) {
    m_resets.push_back(std::move(reset));
}

void PageSwitcher::hideAllPages() {
    setGroupSelectionStopFlag(1);
    // Nothing asked for before the reset is wanted after it, also what waits under an error window (a web
    // view waits hidden: the reset is the one road that hides it).
    m_heldUnderErrorWindow.clear();
    // Open dialogs end first: a page switched away under a waiting dialog would leave it without its
    // caller's page.
    EventListenerHolder::instance()->getEventFilter()->notify();
    for (const std::function<void()>& reset : m_resets)
        reset();
    setHeaderTitle(QString());
    // A question left open by the reset is answered by nobody: its caller starts nothing.
    if (m_views.integrityCheckPopUp)
        m_views.integrityCheckPopUp->abort();
    m_views.plainBackground->hide();
    m_views.thirdConfirmation->closeView();
    disconnectReturnToWelcome();
}

void PageSwitcher::showWelcomePage() {
    hideAllPages();
    m_views.menu->DeselectMenuEntry();
    m_views.welcome->raise();
    m_views.welcome->show();
    setHeaderTitle(shellText(kWelcomeTitleKey));
    setInfoText(shellText(kSelectFunctionKey));
}

void PageSwitcher::resetToWelcomePage() {
    releaseFirstStartHold();
    hideAllPages();
    m_views.welcome->show();
    // The header and the panel's text belong to the page that shows: until the chosen page opens (a
    // sign-in or a question may come first, or nothing opens at all), that is the welcome page.
    setHeaderTitle(shellText(kWelcomeTitleKey));
    setInfoText(shellText(kSelectFunctionKey));
}

void PageSwitcher::returnToWelcomePage() {
    showWelcomePage();
    m_host.requestBannerIfNone();
}

void PageSwitcher::showWithoutDevice() {
    m_host.slot_noDeviceSelectedHandler();
}

void PageSwitcher::setHeaderTitle(const QString& title) {
    m_views.header->setTitle(title);
}

void PageSwitcher::setInfoText(const QString& text) {
    m_views.generalInfo->setText(text);
    m_views.generalInfo->show();
}

void PageSwitcher::showSuccessMessage(const QString& text) {
    m_views.confirmation->showSuccessMessage(text);
}

void PageSwitcher::deselectMenuEntry() {
    m_views.menu->DeselectMenuEntry();
}

void PageSwitcher::connectReturnToWelcome() {
    if (m_returnToWelcome)
        return;
    m_returnToWelcome = connect(m_views.confirmation, &GeneralConfirmationView::returnButtonClicked_signal,
                                this, [this]() { returnToWelcomePage(); });
}

void PageSwitcher::disconnectReturnToWelcome() {
    disconnect(m_returnToWelcome);
    m_returnToWelcome = QMetaObject::Connection();
}

void PageSwitcher::disableAllButtons() {
    ++m_disableCount;
    setControlsEnabled(false);
}

void PageSwitcher::enableAllButtons() {
    if (m_disableCount > 1) {
        --m_disableCount;
        return;
    }
    m_disableCount = 0;
    setControlsEnabled(true);
}

void PageSwitcher::forceEnableAllButtons() {
    if (m_disableCount == 0)
        return;
    m_disableCount = 0;
    setControlsEnabled(true);
}

void PageSwitcher::holdForFirstStart() {
    m_firstStartHold = true;
    setControlsEnabled(m_disableCount == 0);
}

void PageSwitcher::releaseFirstStartHold() {
    if (!m_firstStartHold)
        return;
    m_firstStartHold = false;
    setControlsEnabled(m_disableCount == 0);
}

void PageSwitcher::followErrorWindows(ErrorWindows& windows) {
    const auto follow = [this, &windows]() {
        m_errorWindowStands = windows.anyOpen();
        setPagesUnderErrorWindowsEnabled(!m_errorWindowStands);
        setControlsEnabled(m_disableCount == 0);
        // Whatever ends in the background meanwhile may raise or show its page: every one is seen here.
        if (m_errorWindowStands) {
            qApp->installEventFilter(this);
            return;
        }
        qApp->removeEventFilter(this);
        bringBackFromUnderErrorWindow();
    };
    connect(&windows, &ErrorWindows::opened, this, follow);
    connect(&windows, &ErrorWindows::allAnswered, this, follow);
}

void PageSwitcher::setPagesUnderErrorWindowsEnabled(bool enabled) {
    if (enabled) {
        for (const QPointer<QWidget>& page : m_pagesUnderErrorWindows)
            if (page)
                page->setEnabled(true);
        m_pagesUnderErrorWindows.clear();
        return;
    }
    // The error window lies over the pages of the work area; a key could still reach what they hold. A
    // page a flow turned off itself stays off, and is not given back here.
    for (QWidget* page : m_views.workArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (page->testAttribute(Qt::WA_ForceDisabled) || qobject_cast<ErrorHandlerView*>(page))
            continue;
        page->setEnabled(false);
        m_pagesUnderErrorWindows.emplace_back(page);
    }
}

bool PageSwitcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::ZOrderChange) && watched->isWidgetType())
        keepErrorWindowInFront(static_cast<QWidget*>(watched), type == QEvent::Show);
    return QObject::eventFilter(watched, event);
}

QWidget* PageSwitcher::frontErrorWindow() const {
    const QObjectList& pages = m_views.workArea->children();
    for (auto page = pages.crbegin(); page != pages.crend(); ++page) {
        auto* window = qobject_cast<ErrorHandlerView*>(*page);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

void PageSwitcher::keepErrorWindowInFront(QWidget* widget, bool justShown) {
    if (!m_errorWindowStands || widget->isWindow() || widget->window() != &m_window || !widget->isVisible())
        return;
    QWidget* errorWindow = frontErrorWindow();
    if (!errorWindow)
        return;
    if (widget == errorWindow) {
        // What lay over its place as it came (a web view, the wait overlay, a page raised over the work
        // area) goes under it, at every level of the window.
        std::vector<QWidget*> over;
        for (QWidget* place = errorWindow; place != &m_window && place->parentWidget();
             place = place->parentWidget()) {
            const QObjectList& siblings = place->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(place) + 1; i < siblings.size(); ++i) {
                auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
                if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                    !qobject_cast<ErrorHandlerView*>(sibling) &&
                    sibling->geometry().intersects(place->geometry()))
                    over.push_back(sibling);
            }
        }
        for (QWidget* sibling : over)
            putUnderErrorWindow(sibling);
        return;
    }
    // Only the parts of the window beside the error window's own line of parents can lie over it; what
    // changes inside one of them is decided by that part's own show and raise.
    QWidget* parent = widget->parentWidget();
    if (!parent || !parent->isAncestorOf(errorWindow) || widget->isAncestorOf(errorWindow) ||
        errorWindow->isAncestorOf(widget))
        return;
    // A question that opens meanwhile waits inside the error window's wait: it is answered first.
    if (justShown && hasItsOwnWait(widget))
        return;
    QWidget* errorPlace = errorWindow;
    while (errorPlace->parentWidget() != parent)
        errorPlace = errorPlace->parentWidget();
    if (stackingPlace(widget) > stackingPlace(errorPlace) &&
        widget->geometry().intersects(errorPlace->geometry()))
        putUnderErrorWindow(widget);
}

void PageSwitcher::putUnderErrorWindow(QWidget* widget) {
    widget->lower();
    if (!widget->testAttribute(Qt::WA_ForceDisabled)) {
        widget->setEnabled(false);
        m_pagesUnderErrorWindows.emplace_back(widget);
    }
    const auto held = std::find_if(m_heldUnderErrorWindow.begin(), m_heldUnderErrorWindow.end(),
                                   [widget](const HeldPage& page) { return page.widget == widget; });
    const bool hiddenHere = held != m_heldUnderErrorWindow.end() && held->hiddenHere;
    if (held != m_heldUnderErrorWindow.end())
        m_heldUnderErrorWindow.erase(held);
    m_heldUnderErrorWindow.push_back(HeldPage{widget, hiddenHere});
    // A web view lies over the frame's header too, whose clear parts would show it below them: it waits
    // hidden. Not inside the show or raise that brought it (the widget is not done showing yet).
    if (!qobject_cast<QWebEngineView*>(widget))
        return;
    QPointer<QWidget> view(widget);
    QMetaObject::invokeMethod(
        this,
        [this, view]() {
            if (!view)
                return;
            for (HeldPage& page : m_heldUnderErrorWindow) {
                if (page.widget == view && !view->isHidden()) {
                    view->hide();
                    page.hiddenHere = true;
                }
            }
        },
        Qt::QueuedConnection);
}

void PageSwitcher::bringBackFromUnderErrorWindow() {
    std::vector<HeldPage> held;
    held.swap(m_heldUnderErrorWindow);
    // A page its flow hid meanwhile stays hidden; the last one asked for ends in front.
    for (const HeldPage& page : held) {
        if (!page.widget || (page.widget->isHidden() && !page.hiddenHere))
            continue;
        page.widget->raise();
        page.widget->show();
    }
}

void PageSwitcher::setControlsEnabled(bool enabled) {
    const bool choosing = enabled && !m_errorWindowStands;
    const bool live = choosing && !m_firstStartHold;
    for (QWidget* part :
         std::initializer_list<QWidget*>{m_views.menu, m_views.information, m_views.header, m_views.footer})
        part->setDisabled(!live);
    // Held for the first start, the menu bar stays open for the entries that are left (File > Exit).
    m_window.menuBar()->setDisabled(!choosing);
    if (live)
        m_window.enableAllActions();
    else
        m_window.disableAllActions();
}

void PageSwitcher::setBackupDisabled(bool disabled) {
    m_window.setBackupRestoreActionDisabled(disabled);
    m_views.menu->setBackupButtonDisabled(disabled);
    m_views.welcome->setBackupButtonDisabled(disabled);
}

void PageSwitcher::setGroupSelectionStopFlag(int flag) {
    QMutexLocker lock(&m_groupSelectionMutex);
    m_groupSelectionStopFlag = flag;
}

int PageSwitcher::getGroupSelectionStopFlag() {
    QMutexLocker lock(&m_groupSelectionMutex);
    return m_groupSelectionStopFlag;
}

void PageSwitcher::placeFirstPage() {
    m_views.plainBackground->setGeometry(294, 1, 723, 653);
    m_views.shopWebView->setGeometry(294, -6, 723, 659);
    m_loginWebViewLeft = 294;
    m_rightToLeftApplied = 0;
}

void PageSwitcher::changeLayoutDirection() {
    const bool rightToLeft = m_host.userSettings().languageCode == kRightToLeftLanguageCode;
    const Qt::LayoutDirection direction = QApplication::layoutDirection();
    const bool toRightToLeft = rightToLeft && (direction == Qt::LeftToRight || m_rightToLeftApplied == 0);
    const bool toLeftToRight = !rightToLeft && (direction == Qt::RightToLeft || m_rightToLeftApplied == 1);
    if (!toRightToLeft && !toLeftToRight)
        return;
    const int left = rightToLeft ? 0 : 294;
    m_views.plainBackground->setGeometry(left, 1, 723, 653);
    m_views.plainBackground->update();
    m_views.shopWebView->setGeometry(left, -6, 723, 660);
    m_views.shopWebView->update();
    m_loginWebViewLeft = left;
    m_rightToLeftApplied = rightToLeft ? 1 : 0;
    m_views.waitView->show();
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    applyStyleSheet();
    m_views.waitView->hide();
}

void PageSwitcher::applyStyleSheet() {
    GETINFORESPONSEFORDRIVE_T device;
    if (IDeviceManager* devices = IDeviceManager::registered())
        device = devices->getCurrentDevice();
    // A device that has not told its style (or is no device at all) keeps the user's.
    const bool deviceUnknown = device.software.version.isEmpty() || device.software.brand.isEmpty();
    const QString style = deviceUnknown && device.software.style.isEmpty() ? m_host.userSettings().style
                                                                           : device.software.style;
    const QString name = m_host.styleSheetName(style);
    if (name == m_appliedStyleSheet)
        return;
    m_appliedStyleSheet = name;
    QFile file(programFolder() + QLatin1Char('/') + kStyleFolder + name);
    QString sheet;
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    qApp->setStyleSheet(sheet);
}

} // namespace ZorivanLorix
