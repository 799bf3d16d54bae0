#pragma once
// The backup page: the backups kept on the PC and the connected device's one, behind the device gate
// that reads the device without its version. The download's offer to back the device up first opens the
// same page through a second entry, without a gate and without the menu's mark.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/backup/BackupRestoreController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class BackupManagerView;
class CreateBackupView;
class GeneralConfirmationView;
class IQuestionView;
class IWaitView;
class IWorkArea;
class IMenuRoads;
struct PageViews;

class BackupPage : public IFeaturePage {
public:
    // The views the shell built for the feature; the controller's retry messages are made in area.
    struct Views {
        QWidget* area = nullptr;
        BackupManagerView* overview = nullptr;
        CreateBackupView* createPage = nullptr;
        IQuestionView* deleteQuestion = nullptr;
        IQuestionView* restoreQuestion = nullptr;
        IQuestionView* updateQuestion = nullptr;
        IWaitView* wait = nullptr;
        GeneralConfirmationView* messages = nullptr;
    };
    struct Roads {
        std::function<void()> markMenuEntry;  // the side menu's backup entry, on an opening from the menu
        std::function<void()> openAgain;      // this page through its menu road (a retried operation)
        std::function<void()> factoryRestore; // the device restore, chosen on the overview
    };
    // The controller takes the program's managers where managers leaves them null.
    BackupPage(IWorkArea& work, const Views& views, Roads roads, const ControllerPeers& managers = {});
    ~BackupPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::DeviceWithoutVersion; }
    void open() override;
    void reset() override;
    // The page as the download's offer opens it; the entry lives no longer than this page.
    std::unique_ptr<IFeaturePage> fromDownloadEntry();

    BackupRestoreController* controller() const { return m_controller.get(); }

private:
    void openFromDownload();

    IWorkArea& m_work;
    Roads m_roads;
    std::unique_ptr<BackupRestoreController> m_controller;
};

} // namespace ZorivanLorix
