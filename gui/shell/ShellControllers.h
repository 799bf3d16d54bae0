#pragma once
// The feature controllers the user-interaction manager makes at start and owns until the program ends.

#include <memory>

#include "gui/controllers/language/LanguageSelectionController.h"
#include "gui/controllers/settings/SettingsController.h"

namespace ZorivanLorix {

struct ShellControllers {
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<LanguageSelectionController> languageSelection;
};

} // namespace ZorivanLorix
