// Readers of the package commands. Their parameters (package lists with install descriptions) are read
// by the package readers; until those are wired in here, a document that carries one of these commands
// is refused while it is read, so that nothing of it runs.

#include "cli/core/CommandExecutors.h"
#include "cli/core/CommandQueue.h"
#include "cli/core/CommandReaders.h"
#include "cli/core/TextHelpers.h"

namespace ZorivanLorix {

// INSTALL_PACKAGE, CHECK_SIZE, INSTALL_LORIX
bool CommandQueue::readPackageParameters(tinyxml2::XMLElement* command) {
    return reportCommandNotAvailable(fromUtf8(attributeText(command, "CommandName")));
}

// RESTORE_DEVICE, CHECK_SIZE_RESTORE_DEVICE
bool CommandQueue::readRestoreDeviceParameters(tinyxml2::XMLElement* command) {
    return reportCommandNotAvailable(fromUtf8(attributeText(command, "CommandName")));
}

// UNINSTALL_PACKAGE
bool CommandQueue::readUninstallParameters(tinyxml2::XMLElement* command) {
    return reportCommandNotAvailable(fromUtf8(attributeText(command, "CommandName")));
}

} // namespace ZorivanLorix
