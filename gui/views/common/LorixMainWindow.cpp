/*
 * Builds the frame from the form, relays menu actions as signals and routes a request to close
 * through the exit controller. The flags ending in Disabled record which actions do not apply: the
 * single enable and disable methods set flag and action together, disableAllActions() leaves the
 * flags alone, and enableAllActions() reads them back. A close request reaches closeEvent(), which
 * asks the controller and refuses the close until close() has set m_closing. With no controller
 * set, such a request is simply ignored.
 */
#include "gui/views/common/LorixMainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <initializer_list>

#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/IExitController.h"
#include "ui_LorixMainWindow.h"

namespace ZorivanLorix {

LorixMainWindow::LorixMainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags()), m_ui(new Ui::LorixMainWindow) {
    // A title bar with minimise, maximise and close, and no system menu.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Creates the widgets and actions, so it must come before any other use of m_ui.
    m_ui->setupUi(this);
    m_ui->exitViewRemoveDevice->setQuestion(ExitView::Question::CloseAndRemoveDevice);
    // The placeholder overlays stay out of sight until their owners show them.
    for (QWidget* overlay : std::initializer_list<QWidget*>{m_ui->waitView, m_ui->copyrightView, m_ui->languageSelectionView,
                             m_ui->dataTransmissionConfirmationView, m_ui->exitView, m_ui->exitViewRemoveDevice,
                             m_ui->integrityCheckPopUp})
        overlay->hide();

    // The actionPressed connections come first, so the side menu drops its highlight before the
    // action's own receiver runs.
    connect(m_ui->actionManage_KML_Files, &QAction::triggered, this, &LorixMainWindow::actionPressedSlot);
    connect(m_ui->actionFile_manager, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionImport_Contacts, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionWeb2Pnd, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionLogin, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionChange_settings, &QAction::triggered, this, &LorixMainWindow::actionPressedSlot);
    connect(m_ui->actionExit, &QAction::triggered, this, &LorixMainWindow::actionPressedSlot);
    connect(m_ui->actionUpdate_ZORIVAN_Lorix, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionChange_My_Device, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionChange_Device_Name, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionRegister_New_Device, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionManual, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionRemove_device, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionBackup_Restore, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionFactory_Reset, &QAction::triggered, this, &LorixMainWindow::actionPressed);
    connect(m_ui->actionAbout_ZORIVAN_Lorix, &QAction::triggered, this, &LorixMainWindow::actionPressedSlot);

    // Qt calls the receivers of one signal in the order they were connected, so moving this block
    // above the previous one would reverse the sequence. Actions connected only here, such as
    // actionLorix_Shop and actionFeedback, do not emit actionPressed().
    connect(m_ui->actionManage_KML_Files, &QAction::triggered, this, &LorixMainWindow::manageKmlFiles);
    connect(m_ui->actionFile_manager, &QAction::triggered, this, &LorixMainWindow::getFilesSignal);
    connect(m_ui->actionImport_Contacts, &QAction::triggered, this, &LorixMainWindow::importContacts);
    connect(m_ui->actionWeb2Pnd, &QAction::triggered, this, &LorixMainWindow::web2Pnd);
    connect(m_ui->actionChange_settings, &QAction::triggered, this, &LorixMainWindow::changeSettings);
    connect(m_ui->actionExit, &QAction::triggered, this, &LorixMainWindow::exit);
    connect(m_ui->actionLorix_Shop, &QAction::triggered, this, &LorixMainWindow::showShop);
    connect(m_ui->actionUpdate_ZORIVAN_Lorix, &QAction::triggered, this, &LorixMainWindow::updateLorixSoftware);
    connect(m_ui->actionUpdate_My_Device, &QAction::triggered, this, &LorixMainWindow::updateDeviceSoftware);
    connect(m_ui->actionDownload_maps_services, &QAction::triggered, this,
            &LorixMainWindow::downloadMapsAndServices);
    connect(m_ui->actionChange_My_Device, &QAction::triggered, this, &LorixMainWindow::changeMyDevice);
    connect(m_ui->actionSystem_Information, &QAction::triggered, this, &LorixMainWindow::showSystemInformation);
    connect(m_ui->actionChange_Device_Name, &QAction::triggered, this, &LorixMainWindow::updateDeviceRegistration);
    connect(m_ui->actionRegister_New_Device, &QAction::triggered, this, &LorixMainWindow::registerNewDevice);
    connect(m_ui->actionManual, &QAction::triggered, this, &LorixMainWindow::openManual);
    connect(m_ui->actionRemove_device, &QAction::triggered, this, &LorixMainWindow::removeDeviceSignal);
    connect(m_ui->actionBackup_Restore, &QAction::triggered, this, &LorixMainWindow::backupDevice);
    connect(m_ui->actionFactory_Reset, &QAction::triggered, this, &LorixMainWindow::restoreDevice);
    connect(m_ui->actionFeedback, &QAction::triggered, this, &LorixMainWindow::giveFeedback);
    connect(m_ui->actionAbout_ZORIVAN_Lorix, &QAction::triggered, this, &LorixMainWindow::showAboutView);
    // One connection covers the actions in the bar's menus, so a new menu entry is logged without
    // further wiring.
    connect(m_ui->menubar, &QMenuBar::triggered, this, &LorixMainWindow::LogAction);

    // Matches the initial true of m_kmlDisabled and m_manualDisabled, so enableAllActions() leaves
    // both off until their own enable methods have run.
    m_ui->actionManage_KML_Files->setEnabled(false);
    m_ui->actionManual->setEnabled(false);

    // A desktop smaller than the window gets the smallest window the frame scrolls in.
    const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry() : QRect();
    // The virtual geometry spans the joined screens, not just the primary one. One short side is
    // enough: a window of 1000 by 700 on a desktop of 1280 by 600 shrinks. With no primary screen
    // the rectangle is 0 by 0, which leads to the smallest size too.
    if (desktop.height() < height() || desktop.width() < width())
        resize(minimumSize());
    setWindowIcon(QIcon(programFolder() + QStringLiteral("/../share/Lorix/pixmaps/grfx/lorix200_icon_multi.png")));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize screenSize = screen->size();
        // Uses the size left by the resize above, so it must follow it: a window of 1000 by 700 on
        // a screen of 1920 by 1080 goes to (460, 190).
        move((screenSize.width() - width()) / 2, (screenSize.height() - height()) / 2);
    }
    setClassTexts();
}

LorixMainWindow::~LorixMainWindow() = default;

// The texts set from code, kept in one place so that construction and a language change share
// them.
void LorixMainWindow::setClassTexts() {
    m_ui->actionChange_settings->setText(QCoreApplication::translate("ZorivanLorix::LorixMainWindow", "1091||Settings"));
    m_ui->actionAbout_ZORIVAN_Lorix->setText(QCoreApplication::translate("ZorivanLorix::LorixMainWindow", "1087||About ZORIVAN Lorix"));
}

void LorixMainWindow::enableKmlAction() {
    m_ui->actionManage_KML_Files->setEnabled(true);
    // The flag is what carries this state over a busy phase: a change to the action alone would be
    // undone by the next enableAllActions().
    m_kmlDisabled = false;
}

void LorixMainWindow::disableKmlAction() {
    m_ui->actionManage_KML_Files->setEnabled(false);
    m_kmlDisabled = true;
}

void LorixMainWindow::enableManualAction() {
    m_ui->actionManual->setEnabled(true);
    m_manualDisabled = false;
}

void LorixMainWindow::disableManualAction() {
    m_ui->actionManual->setEnabled(false);
    m_manualDisabled = true;
}

void LorixMainWindow::enableFileManagerAction() {
    m_ui->actionFile_manager->setEnabled(true);
    m_fileManagerDisabled = false;
}

void LorixMainWindow::disableFileManagerAction() {
    m_ui->actionFile_manager->setEnabled(false);
    m_fileManagerDisabled = true;
}

void LorixMainWindow::enableRemoveDeviceAction() {
    m_ui->actionRemove_device->setEnabled(true);
    m_removeDeviceDisabled = false;
}

void LorixMainWindow::disableRemoveDeviceAction() {
    m_ui->actionRemove_device->setEnabled(false);
    m_removeDeviceDisabled = true;
}

void LorixMainWindow::enableRegisterNewDeviceAction() {
    m_ui->actionRegister_New_Device->setEnabled(true);
    m_registerNewDeviceDisabled = false;
}

void LorixMainWindow::disableRegisterNewDeviceAction() {
    m_ui->actionRegister_New_Device->setEnabled(false);
    m_registerNewDeviceDisabled = true;
}

void LorixMainWindow::setLogoutActionDisabled(bool disabled) {
    m_ui->actionLogout->setEnabled(!disabled);
    m_logoutDisabled = disabled;
}

void LorixMainWindow::setBackupRestoreActionDisabled(bool disabled) {
    m_ui->actionBackup_Restore->setEnabled(!disabled);
    m_backupDisabled = disabled;
}

void LorixMainWindow::disableAllActions() {
    // The search covers the whole tree below the window, so it also finds the actions that stand
    // for the menus themselves, which is why two of them are enabled again below.
    for (QAction* action : findChildren<QAction*>()) {
        if (action != m_ui->actionExit && action != m_ui->actionAbout_ZORIVAN_Lorix)
            action->setEnabled(false);
    }
    // The menus that hold those two still open where the menu bar can be reached.
    m_ui->menuFile->menuAction()->setEnabled(true);
    m_ui->menuHelp->menuAction()->setEnabled(true);
}

void LorixMainWindow::enableAllActions() {
    // Enables everything first and then corrects the flagged actions, so an action without a flag
    // comes back enabled. With m_kmlDisabled true, for example, actionManage_KML_Files goes on
    // here and off again on the next line.
    for (QAction* action : findChildren<QAction*>())
        action->setEnabled(true);
    m_ui->actionManage_KML_Files->setEnabled(!m_kmlDisabled);
    m_ui->actionFile_manager->setEnabled(!m_fileManagerDisabled);
    m_ui->actionLogout->setEnabled(!m_logoutDisabled);
    m_ui->actionRegister_New_Device->setEnabled(!m_registerNewDeviceDisabled);
    m_ui->actionRemove_device->setEnabled(!m_removeDeviceDisabled);
    m_ui->actionBackup_Restore->setEnabled(!m_backupDisabled);
    m_ui->actionManual->setEnabled(!m_manualDisabled);
}

void LorixMainWindow::setExitController(IExitController* controller) {
    // Kept as a plain pointer and not deleted here, so the controller must stay alive for as long
    // as closeEvent() may use it.
    m_exitController = controller;
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer skips this
// method, arrives in closeEvent() with m_closing still false and becomes an exit request.
bool LorixMainWindow::close() {
    Q_EMIT closing();
    // The program ends the ordinary way: its last window closes, which quits the application's running
    // loop. No loop is ended from here: with none running yet (the flow can end before the program's
    // loop starts), ending one would end every loop started later as well.
    m_closing = true;
    // m_closing must be set before this call, since closeEvent() can run inside it and would
    // otherwise ask the controller again.
    return QMainWindow::close();
}

void LorixMainWindow::actionPressedSlot() {
    Q_EMIT actionPressed();
}

void LorixMainWindow::LogAction(QAction* action) {
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (logger->isDetailedGuiLogging())
        logger->addEntry(action->text() + QStringLiteral(" Clicked"));
}

// When the exit flow has to wait for an answer, requestExit() returns with m_closing still false
// and the event is ignored. Once the flow calls close(), this method runs a second time with
// m_closing true, skips the controller and accepts.
void LorixMainWindow::closeEvent(QCloseEvent* event) {
    // The window never closes itself: the exit flow ends the program.
    if (!m_closing && m_exitController)
        m_exitController->requestExit();
    // A flow that ended at once (no question, no device to eject) closed the window from inside this
    // close, where a second close does nothing: this one is the flow's.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void LorixMainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Must follow retranslateUi(), which would otherwise replace these texts with any the form
        // holds.
        setClassTexts();
    }
}

} // namespace ZorivanLorix
