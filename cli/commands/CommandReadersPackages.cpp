// Readers of the package commands: the package readers fill the record (packages, local paths, proxy
// values and the unzipped install descriptions); the queue keeps it and writes the pending-action file
// for the commands that change the device.

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/commands/PackageCommandReaders.h"
#include "cli/core/TextHelpers.h"
#include "cli/core/XmlPath.h"

namespace ZorivanLorix {

namespace {

using PackageReader = bool (*)(tinyxml2::XMLElement*, const std::wstring&, CommandRecord&);

bool readPackageCommand(CommandQueue& queue, tinyxml2::XMLElement* command, PackageReader reader) {
    const std::wstring name = fromUtf8(attributeText(command, "CommandName"));
    CommandRecord record;
    if (!reader(command, name, record))
        return false;
    queue.appendRecord(record);
    if (packageCommandWritesIndicatorFile(record.commandName)) {
        std::string indicator;
        queryXmlText(command, "/Command/IndicatorFileContent", indicator);
        if (!indicator.empty())
            queue.writeIndicatorFile(indicator);
    }
    return true;
}

} // namespace

// INSTALL_PACKAGE, CHECK_SIZE, INSTALL_LORIX
bool CommandQueue::readPackageParameters(tinyxml2::XMLElement* command) {
    return readPackageCommand(*this, command, readInstallPackageCommand);
}

// RESTORE_DEVICE, CHECK_SIZE_RESTORE_DEVICE
bool CommandQueue::readRestoreDeviceParameters(tinyxml2::XMLElement* command) {
    return readPackageCommand(*this, command, readRestoreDeviceCommand);
}

// UNINSTALL_PACKAGE
bool CommandQueue::readUninstallParameters(tinyxml2::XMLElement* command) {
    return readPackageCommand(*this, command, readUninstallPackageCommand);
}

} // namespace ZorivanLorix
