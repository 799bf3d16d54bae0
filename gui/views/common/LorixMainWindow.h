#pragma once
// The program's only top-level window: the fixed frame (header, side column, work area, footer) as
// named placeholders that the shell fills, the overlays stacked over it, and the menu bar. It turns
// menu choices into signals, keeps the actions that do not apply disabled across busy phases, and
// never closes by itself.

#include <QMainWindow>
#include <memory>

class QAction;

namespace Ui {
class LorixMainWindow;
}

namespace ZorivanLorix {

class IExitController;

class LorixMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit LorixMainWindow(QWidget* parent = nullptr);
    ~LorixMainWindow() override;

    void enableKmlAction();
    void disableKmlAction();
    void enableManualAction();
    void disableManualAction();
    void enableFileManagerAction();
    void disableFileManagerAction();
    void enableRemoveDeviceAction();
    void disableRemoveDeviceAction();
    void enableRegisterNewDeviceAction();
    void disableRegisterNewDeviceAction();
    void setLogoutActionDisabled(bool disabled);
    void setBackupRestoreActionDisabled(bool disabled);
    // Everything but Exit and About (and the File and Help menus that hold them); the flags stay as they
    // are.
    void disableAllActions();
    // Everything but the actions whose flag says they do not apply now.
    void enableAllActions();
    // The close request goes through its exit flow.
    void setExitController(IExitController* controller);
    IExitController* exitController() const { return m_exitController; }

Q_SIGNALS:
    void showAboutView();
    void backupDevice();
    void restoreDevice();
    void changeMyDevice();
    void changeSettings();
    void downloadMapsAndServices();
    void exit();
    void manageKmlFiles();
    void openManual();
    void showSystemInformation();
    void updateDeviceSoftware();
    void updateLorixSoftware();
    void showShop();
    void giveFeedback();
    void updateDeviceRegistration();
    void registerNewDevice();
    void actionPressed();
    void removeDeviceSignal();
    void getFilesSignal();
    void importContacts();
    void web2Pnd();
    // The end of the exit flow has begun: the program is being closed (the shell marks it).
    void closing();

public Q_SLOTS:
    // The end of the exit flow: the program is being closed.
    bool close();
    void actionPressedSlot();
    void LogAction(QAction* action);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setClassTexts();

    std::unique_ptr<Ui::LorixMainWindow> m_ui;
    IExitController* m_exitController = nullptr;
    bool m_kmlDisabled = true;
    bool m_manualDisabled = true;
    // Until a device is known, neither the POI manager nor the safe removal has anything to act on.
    bool m_fileManagerDisabled = true;
    bool m_logoutDisabled = true;
    bool m_removeDeviceDisabled = true;
    bool m_registerNewDeviceDisabled = false;
    bool m_backupDisabled = false;
    // Set by the end of the exit flow: from then on the window accepts its close.
    bool m_closing = false;
};

} // namespace ZorivanLorix
