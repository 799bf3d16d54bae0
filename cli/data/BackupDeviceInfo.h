#pragma once
// The identity of a device or of a backup as the backup jobs need it: the header fields of a backup
// description, and the reading of brand, platform, version and identifiers from a folder's version.xml.
//
// The device-access library is to offer the same summary; until the backup jobs use it, this local
// reader stays in its own namespace so that both can be linked into one program.

#include <cstdint>
#include <string>

namespace ZorivanLorix {
namespace backupdevice {

struct DeviceSoftwareInfo {
    std::wstring name;
    std::wstring brand;
    std::wstring platform;
    std::wstring version;
    std::wstring creationdate;
    std::int64_t size = 0;
    std::wstring personalBackup;
    std::wstring hardwareID;
    std::wstring deviceUID;
    std::wstring converted;
};

// Stamps creationdate with today's UTC date, then reads "ZORIVAN\version.xml" (software block) or else
// "QX6\version.xml" (qx6 block) below the folder. 0 when one of them loaded; -1 after the 1149 report.
int readDeviceSoftwareInfo(DeviceSoftwareInfo& info, const std::wstring& folder);

} // namespace backupdevice
} // namespace ZorivanLorix
