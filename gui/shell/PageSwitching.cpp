// The work area, one page at a time: its reset, the welcome page, the header and information texts,
// the busy state of the window's controls, the layout direction and the style sheet.
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QMutexLocker>

#include "gui/core/Constants.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/StartFileReader.h"
#include "gui/server/AccountManager.h"
#include "gui/shell/ShellTexts.h"
#include "gui/shell/StandInCalls.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
// Accepts null, so the reset can name a view without checking that it exists. The views it calls
// directly, such as waitView, the three confirmations and plainBackground, have no such check and
// must be there.
void hidePage(QWidget* page) {
    if (page)
        page->hide();
}
} // namespace

// Both ways to the welcome page begin with this reset. It blanks the header title but leaves the
// information text alone, so whoever shows a page afterwards has to set the texts that belong to
// it.
void UserInteractionManager::hideAllPages() {
    // Raised before anything closes, so code asking getGroupSelectionStopFlag already reads 1
    // while the dialogs and pages below go away.
    setGroupSelectionStopFlag(1);
    // Open dialogs end first: a page switched away under a waiting dialog would leave it without its
    // caller's page.
    EventListenerHolder::instance()->getEventFilter()->notify();
    hidePage(m_views.welcome);
    hidePage(m_views.progress);
    hidePage(m_views.deviceUpdateOffer);
    hidePage(m_views.languageSelection);
    m_views.waitView->hide();
    hidePage(m_views.shopWebView);
    hidePage(m_views.about);
    m_views.confirmation->closeView();
    hidePage(m_views.dataTransmissionConfirmation);
    hidePage(m_views.programUpdateOffer);
    m_views.secondConfirmation->closeView();
    setHeaderTitle(QString());
    m_views.plainBackground->hide();
    m_views.thirdConfirmation->closeView();
    // Only the up-to-date messages lead from the message page back to the welcome page.
    disconnectReturnToWelcome();
}

void UserInteractionManager::slot_showWelcomeWidget() {
    // Even with true the banner service runs only while m_bannerShown is false.
    showWelcomePage(true);
}

void UserInteractionManager::slotShowWelcomeWidgetWithoutBannerRequest() {
    showWelcomePage(false);
}

// The reset has to come first: it hides the welcome page too and empties the title, so run later
// it would undo the lines that follow it.
void UserInteractionManager::showWelcomePage(bool askForBanner) {
    hideAllPages();
    m_views.menu->DeselectMenuEntry();
    // Raised as well as shown, because show alone leaves the stacking order as it was and a
    // sibling could still lie over the page.
    m_views.welcome->raise();
    m_views.welcome->show();
    setHeaderTitle(shellText(kWelcomeTitleKey));
    setInfoText(shellText(kSelectFunctionKey));
    // Comes last, so the page and its texts are in place before the banner service starts.
    if (askForBanner && !m_bannerShown)
        RunBannerService();
}

// Does less than showWelcomePage: the menu highlight stays, the page is not raised, the title is
// left empty and the information text is not touched. Callers that want a title set it after this
// call.
void UserInteractionManager::resetToWelcomePage() {
    hideAllPages();
    m_views.welcome->show();
}

void UserInteractionManager::slot_hideSettingsWidget() {
    resetToWelcomePage();
    // Must follow the reset, which has just emptied the title.
    setHeaderTitle(shellText(kWelcomeTitleKey));
}

void UserInteractionManager::slot_hideMySystemWidget() {
    resetToWelcomePage();
}

void UserInteractionManager::setHeaderTitle(const QString& title) {
    m_views.header->setTitle(title);
}

// Shows the panel as well, so a text set while the panel is hidden becomes visible at once.
void UserInteractionManager::setInfoText(const QString& text) {
    m_views.generalInfo->setText(text);
    m_views.generalInfo->show();
}

void UserInteractionManager::deselectMenuEntry() {
    m_views.menu->DeselectMenuEntry();
}

void UserInteractionManager::slot_displayGroupSelectionShowMessage() {
    // QT_TRANSLATE_NOOP only marks the literal for extraction and yields it unchanged. The whole
    // literal is the source text, so any change to it, the part before the bars included, no
    // longer matches existing translations.
    setInfoText(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                    "1492||Please select the components for the download.\n"
                                    "Please note: Countries which are not selected will be deleted from "
                                    "your device. You can download and update them later.")));
}

// Counterpart of slot_displayGroupSelectionShowMessage: the panel stays visible and goes back to
// the download page's general text.
void UserInteractionManager::slot_displayGroupSelectionHideMessage() {
    setInfoText(shellText(kDownloadPageInfoKey));
}

// One count for every kind of busy phase (server waits, back-end operations, dialogs of the controllers):
// an enable only counts down while more disables are outstanding, and the last one enables everything,
// so the window stays busy until the outermost phase has ended.
void UserInteractionManager::slot_disableAllButtons() {
    ++m_disableCount;
    setControlsEnabled(false);
}

void UserInteractionManager::slot_enableAllButtons() {
    // With two phases running the count is 2: the first enable lowers it to 1 and returns, the
    // second finds 1 and goes on to free the controls.
    if (m_disableCount > 1) {
        --m_disableCount;
        return;
    }
    // Reached with a count of 1 or 0. Setting 0 instead of subtracting keeps a surplus enable from
    // making the count negative, which would throw off the disables and enables after it.
    m_disableCount = 0;
    setControlsEnabled(true);
}

// Ends all outstanding phases at once, whatever the count. With none outstanding it returns early
// and leaves the controls and the window's actions untouched.
void UserInteractionManager::forceEnableAllButtons() {
    if (m_disableCount == 0)
        return;
    m_disableCount = 0;
    setControlsEnabled(true);
}

// Does not look at m_disableCount; the callers above decide when the controls may change.
void UserInteractionManager::setControlsEnabled(bool enabled) {
    // The list type is spelled out because the pointers are of different widget classes, and a
    // bare braced list would not compile here.
    for (QWidget* part : std::initializer_list<QWidget*>{m_views.menu, m_views.information, m_views.header,
                                                         m_views.footer, m_window->menuBar()})
        part->setDisabled(!enabled);
    if (enabled)
        m_window->enableAllActions();
    else
        m_window->disableAllActions();
}

void UserInteractionManager::enableRegisterNewDeviceAction() {
    m_window->enableRegisterNewDeviceAction();
}

void UserInteractionManager::disableRegisterNewDeviceAction() {
    m_window->disableRegisterNewDeviceAction();
}

void UserInteractionManager::enableFileManagerAction() {
    m_window->enableFileManagerAction();
}

void UserInteractionManager::disableFileManagerAction() {
    m_window->disableFileManagerAction();
}

void UserInteractionManager::enableRemoveDeviceAction() {
    m_window->enableRemoveDeviceAction();
}

// Backup can be reached from the window's action, the side menu and the welcome page, so all three
// are switched together.
void UserInteractionManager::setBackupDisabled(bool disabled) {
    m_window->setBackupRestoreActionDisabled(disabled);
    m_views.menu->setBackupButtonDisabled(disabled);
    m_views.welcome->setBackupButtonDisabled(disabled);
}

void UserInteractionManager::setLogoutDisabled(bool disabled) {
    m_window->setLogoutActionDisabled(disabled);
}

// The mutex lets the flag be set in one thread and read in another. The getter returns a copy,
// which may be out of date as soon as the lock is released.
void UserInteractionManager::setGroupSelectionStopFlag(int flag) {
    QMutexLocker lock(&m_groupSelectionMutex);
    m_groupSelectionStopFlag = flag;
}

int UserInteractionManager::getGroupSelectionStopFlag() {
    QMutexLocker lock(&m_groupSelectionMutex);
    return m_groupSelectionStopFlag;
}

void UserInteractionManager::getGroupSelectionStopFlag(int& out) {
    // The overload without arguments takes the lock, so none is taken here; locking a
    // non-recursive mutex twice in one thread would hang.
    out = getGroupSelectionStopFlag();
}

void UserInteractionManager::slot_ResizeWorkArea() {
    // Looked up by object name on each call and used unchecked, so the window's form must keep a
    // widget called workArea.
    QWidget* area = findFormWidget(*m_window, QStringLiteral("workArea"));
    area->setGeometry(m_resizedWorkArea);
    area->update();
    area->raise();
}

void UserInteractionManager::slot_DecreaseWorkArea() {
    QWidget* area = findFormWidget(*m_window, QStringLiteral("workArea"));
    area->setGeometry(m_decreasedWorkArea);
    area->update();
    area->raise();
}

void UserInteractionManager::ChangeLayoutDirection() {
    const bool rightToLeft = m_settingsManager->getUserSettings().languageCode == kRightToLeftLanguageCode;
    const Qt::LayoutDirection direction = QApplication::layoutDirection();
    // Qt's direction and the recorded placement are tested separately, and either one being off is
    // enough. If Qt is already right to left but m_rightToLeftApplied is still 0, the views are
    // moved all the same.
    const bool toRightToLeft = rightToLeft && (direction == Qt::LeftToRight || m_rightToLeftApplied == 0);
    const bool toLeftToRight = !rightToLeft && (direction == Qt::RightToLeft || m_rightToLeftApplied == 1);
    if (!toRightToLeft && !toLeftToRight)
        return;
    // Left to right, the 723 wide views start at 294 and end at 1017; right to left they start at
    // 0, which frees the strip on the other side.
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

void UserInteractionManager::applyStyleSheet() {
    // Keeps its default values when no device manager is registered.
    GETINFORESPONSEFORDRIVE_T device;
    if (IDeviceManager* devices = IDeviceManager::registered())
        device = devices->getCurrentDevice();
    // A device that has not told its style (or is no device at all) keeps the user's.
    const bool deviceUnknown = device.software.version.isEmpty() || device.software.brand.isEmpty();
    // A style named by the device wins even if its version or brand is missing. The user's style
    // is taken only when the device's style is empty and version or brand is empty too.
    const QString style = deviceUnknown && device.software.style.isEmpty()
                              ? m_settingsManager->getUserSettings().style
                              : device.software.style;
    const QString name = m_settingsManager->getStyleSheets(style);
    // Setting an application style sheet restyles the widgets, so the same name is not applied
    // twice in a row.
    if (name == m_appliedStyleSheet)
        return;
    // Remembered before the file is read: a file that fails to open is not tried again until
    // another name has been applied.
    m_appliedStyleSheet = name;
    QFile file(programFolder() + QLatin1Char('/') + kStyleFolder + name);
    QString sheet;
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    // If the file could not be opened, sheet is still empty and this removes the style sheet
    // applied before.
    qApp->setStyleSheet(sheet);
}

void UserInteractionManager::slot_handleSettingsChanged(bool firstStart) {
    RefreshDeviceInformation();
    ChangeLayoutDirection();
    // The first start goes on to the login and possibly a start workflow. Later changes only bring
    // the welcome page to the front, without the reset, so other pages are not hidden here.
    if (firstStart) {
        setHeaderTitle(QString());
        disconnectReturnToWelcome();
        setHeaderTitle(shellText(kWelcomeTitleKey));
        setInfoText(shellText(kSelectFunctionKey));
        ShowLogin();
        if (StartFileReader::instance(QString())->getAction() != StartFileReader::Main)
            runWorkflow("RunCustomStartWorkflow");
    } else {
        m_views.menu->DeselectMenuEntry();
        m_views.welcome->raise();
        m_views.welcome->show();
        setHeaderTitle(shellText(kWelcomeTitleKey));
        setInfoText(shellText(kSelectFunctionKey));
    }
    IAccountManager* accounts = AccountManager::instance();
    QString email;
    // The email is asked for only when logged in. If that fails or yields an empty text, the
    // account button keeps its present caption.
    if (accounts->isLoggedIn() && accounts->getEmail(email) && !email.isEmpty())
        m_views.information->setAccountButtonText(email);
}

void UserInteractionManager::slot_settingsWidgetHandler() {
    resetToWelcomePage();
    EventListenerHolder::instance()->getEventFilter()->notify();
    Q_EMIT guiStateChanged();
    m_views.shopWebView->hide();
    m_views.welcome->raise();
    m_views.welcome->show();
    setHeaderTitle(shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1333||Settings")));
    recordStandInCall(QStringLiteral("SettingsController::ShowView(%1)")
                          .arg(m_settingsAfterLanguage ? QStringLiteral("true") : QStringLiteral("false")));
    // Cleared once it has been read above, so it counts for a single opening of the settings.
    m_settingsAfterLanguage = false;
    setInfoText(shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                            "1428||Connect your ZORIVAN device to your computer with a USB "
                                            "cable. Alternatively you can insert the "
                                            "memory card with the ZORIVAN software into the card reader of "
                                            "your computer. Then select the drive in "
                                            "question.")));
}

} // namespace ZorivanLorix
