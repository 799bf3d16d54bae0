#pragma once
// The user-interaction manager: builds the window, owns the segment and, later, every controller.
// For now it starts the settings store and the log, shows the empty main window and answers the other
// calls without doing anything.

#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

#include "gui/core/IUserInteractionManager.h"

class QMainWindow;
class QTranslator;

namespace ZorivanLorix {

class LorixSplash;
class SharedMemoryChannelOwner;

class UserInteractionManager : public QObject, public IUserInteractionManager {
    Q_OBJECT
public:
    // The first call keeps the work-folder name (also the segment's name), the translators, the splash
    // and the start file's path, decoded as the system encodes file names; later calls get the same
    // manager whatever they pass.
    static UserInteractionManager* instance(QMap<QString, QTranslator*>* translators = nullptr,
                                            LorixSplash* splash = nullptr,
                                            const QString& workFolderName = QString(),
                                            const char* startFile = nullptr);
    // Ends the manager made by instance (the segment is removed).
    static void destroy();

    ~UserInteractionManager() override;

    bool init() override;
    QString getWorkFolderName() const override;
    void setExitRequested() override;
    void setBackupDisabled(bool disabled) override;
    void setLogoutDisabled(bool disabled) override;
    void setGroupSelectionStopFlag(int flag) override;
    void resetDeviceInformation() override;
    void showSavedBanner() override;
    void deselectMenuEntry() override;
    QString startFilePath() const;
    QWidget* workArea() const override;
    // Disables not yet ended by an enable (the busy state of long operations).
    int disabledButtonsCount() const { return m_disableCount; }

public Q_SLOTS:
    void slotShowWelcomeWidgetWithoutBannerRequest() override;
    void slot_showWelcomeWidget() override;
    void slot_disableAllButtons() override;
    void slot_enableAllButtons() override;
    void RefreshDeviceInformation() override;
    void ShowLogin() override;
    void Logout() override;
    void RunBannerService() override;
    void SetBanner() override;

private:
    UserInteractionManager(QMap<QString, QTranslator*>* translators, LorixSplash* splash,
                           const QString& startFile);
    void showSplashStep(int step);

    QMap<QString, QTranslator*>* m_translators;
    LorixSplash* m_splash;
    QString m_startFile;
    bool m_exitRequested = false;
    std::unique_ptr<QMainWindow> m_window;
    QWidget* m_workArea = nullptr; // owned by the window
    std::unique_ptr<SharedMemoryChannelOwner> m_segmentOwner;
    int m_disableCount = 0;
};

} // namespace ZorivanLorix
