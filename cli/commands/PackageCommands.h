#pragma once
// The parameter readers of the package commands: INSTALL_PACKAGE, CHECK_SIZE and INSTALL_LORIX (install
// reader), RESTORE_DEVICE and CHECK_SIZE_RESTORE_DEVICE (restore reader), UNINSTALL_PACKAGE (uninstall
// reader). Each fills `record` from the `Command` element, with every install description decoded, unzipped
// and loaded, or reports its read error and answers false. Appending the record to the queue and
// writing the pending-action file are the dispatcher's.

#include <string>

#include <tinyxml2.h>

#include "cli/core/CommandRecord.h"

namespace ZorivanLorix {

bool readInstallPackageCommand(tinyxml2::XMLElement* command, const std::wstring& name,
                               CommandRecord& record);
bool readRestoreDeviceCommand(tinyxml2::XMLElement* command, const std::wstring& name, CommandRecord& record);
bool readUninstallPackageCommand(tinyxml2::XMLElement* command, const std::wstring& name,
                                 CommandRecord& record);

} // namespace ZorivanLorix
