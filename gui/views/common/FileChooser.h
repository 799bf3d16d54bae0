#pragma once
// The one way the pages ask the user for a folder or a file on the PC: the chooser registered here, or
// the non-native file dialog when none is. Tests register their own with answers of their choice.

#include <QString>
#include <memory>

#include "gui/views/common/IFileChooser.h"

namespace ZorivanLorix {

class FileChooser {
public:
    // The chooser in place (the file dialog unless one was registered); never null.
    static IFileChooser& current();
    // Puts a chooser in the dialog's stead; an empty pointer goes back to the dialog.
    static void setChooser(const std::shared_ptr<IFileChooser>& chooser);
};

} // namespace ZorivanLorix
