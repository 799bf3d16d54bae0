/*
 * Ties the backup feature to the shell: the page owns the controller, hands it the views and turns
 * its signals into calls on the work area and the roads. Both ways in, open and openFromDownload,
 * end in the controller's requestBackups, whose flag tells them apart. make copies the shell's
 * views and menu choices into the page's own structs.
 */
#include "gui/controllers/backup/BackupPage.h"

#include <QCoreApplication>

#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {

BackupPage::BackupPage(IWorkArea& work, const Views& views, Roads roads, const ControllerPeers& managers)
    : m_work(work), m_roads(std::move(roads)),
      m_controller(new BackupRestoreController(views.area, views.overview, views.createPage)) {
    // init comes before open can run, because requestBackups uses the wait view and the managers
    // that init stores.
    m_controller->init(views.deleteQuestion, views.restoreQuestion, views.updateQuestion, views.wait,
                       views.messages, managers);
    m_controller->setHeaderTitleSetter([this](const QString& title) { m_work.setHeaderTitle(title); });
    BackupRestoreController* controller = m_controller.get();
    QObject::connect(controller, &BackupRestoreController::showWelcomeWidget_signal, controller,
                     [this]() { m_work.returnToWelcomePage(); });
    // A road may be an empty std::function, and calling an empty one throws, so each is tested
    // before its call.
    QObject::connect(controller, &BackupRestoreController::retrySelected, controller, [this]() {
        if (m_roads.openAgain)
            m_roads.openAgain();
    });
    QObject::connect(controller, &BackupRestoreController::factoryRestoreSelected, controller, [this]() {
        if (m_roads.factoryRestore)
            m_roads.factoryRestore();
    });
}

BackupPage::~BackupPage() = default;

void BackupPage::open() {
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1320||Backup & Restore")));
    m_work.setInfoText(pageText(
        QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                          "1425||Click on 'Create new backup' in order to create a backup of your ZORIVAN "
                          "device memory card. If a "
                          "backup was created already, then click on 'Updating a backup' in order to update "
                          "this backup. Click on "
                          "'Restore' in order to restore your device to the status of the backup.")));
    if (m_roads.markMenuEntry)
        m_roads.markMenuEntry();
    m_controller->requestBackups(false);
}

void BackupPage::openFromDownload() {
    // Clears the title and leaves the info text alone. With the flag true, a connected device with
    // software leads straight to the update or the creation instead of the overview.
    m_work.setHeaderTitle(QString());
    m_controller->requestBackups(true);
}

void BackupPage::reset() {
    m_controller->HideViews();
}

std::unique_ptr<IFeaturePage> BackupPage::fromDownloadEntry() {
    return std::make_unique<FeatureEntry>(Gate::None, [this]() { openFromDownload(); });
}

std::unique_ptr<IFeaturePage> BackupPage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    Views own;
    own.area = views.workArea;
    own.overview = views.backupManager;
    own.createPage = views.createBackupView;
    own.deleteQuestion = views.backupDeleteQuestion;
    own.restoreQuestion = views.backupRestoreQuestion;
    own.updateQuestion = views.backupUpdateQuestion;
    own.wait = views.waitView;
    own.messages = views.confirmation;
    Roads roads;
    roads.markMenuEntry = sideMenuCall(views, &LorixMainMenu::HighlightBackupMenuEntry);
    // Both lambdas keep a reference to table, so it must outlive the page. A retry goes through
    // the menu choice, not straight to open().
    roads.openAgain = [&table]() { table.choose(MenuChoice::BackupRestore); };
    roads.factoryRestore = [&table]() { table.choose(MenuChoice::DeviceRestore); };
    return std::make_unique<BackupPage>(work, own, roads);
}

} // namespace ZorivanLorix
