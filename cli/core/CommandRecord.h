#pragma once
// The parameters of one back-end command as read from the command document. The slots are shared by
// the command families; which parameter fills which slot depends on the command.

#include <string>
#include <vector>

#include "cli/core/PackageEntries.h"

namespace ZorivanLorix {

struct CommandRecord {
    std::vector<InstallPackageEntry> packages;
    std::vector<UninstallPackageKey> uninstallPackages;
    std::wstring proxyHost;
    std::wstring proxyPort;
    std::wstring proxyUser;
    std::wstring proxyPassword;
    std::wstring item;
    // The device's first drive (its internal memory on most devices), despite the name.
    std::wstring storageCardDrive;
    // The device's other drive, usually the storage card.
    std::wstring secondDrive;
    std::wstring sourceFolder;
    std::wstring target;
    std::wstring commandName;
    std::wstring destination;
    std::wstring optionalExtension;
    std::wstring optionalDeleteExtension;
    std::wstring optionalSearchingFolder;
    std::wstring defaultFileToCopy;
    // Also carries the "default" attribute of the file commands' first drive.
    bool localInstall = false;
    // Also carries the Overwrite attribute of the file and KML import commands.
    bool windows7 = false;
    bool checkHashFile = false;
    bool notRunMoveMap = false;
    bool forceDismount = false;
    bool fixErrors = false;
    bool recoverBadSectors = false;
    bool disableFormatStorageCard = false;
    bool disableFormatSecond = false;
};

} // namespace ZorivanLorix
