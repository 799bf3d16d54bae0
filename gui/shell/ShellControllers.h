#pragma once
// The feature controllers the user-interaction manager makes at start and keeps until the end, with
// the views the shell built for them.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/controllers/language/LanguageSelectionController.h"
#include "gui/controllers/settings/SettingsController.h"

namespace ZorivanLorix {

class BackupRestoreController;
class CsvController;
class KmlOperationsController;
class MySystemController;
class PageSwitcher;
struct ShellViews;

struct ShellControllers {
    ShellControllers();
    ~ShellControllers();

    std::unique_ptr<MySystemController> mySystem;
    boost::shared_ptr<BackupRestoreController> backupRestore;
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<LanguageSelectionController> languageSelection;
    boost::shared_ptr<KmlOperationsController> kml;
    std::unique_ptr<CsvController> csv;

    // Makes them in the start-up order and registers what the work-area reset must end of them.
    void create(const ShellViews& views, PageSwitcher& pages);
    // The POI manager, made later in the start-up order.
    void createPoiManager(const ShellViews& views, PageSwitcher& pages);
};

} // namespace ZorivanLorix
