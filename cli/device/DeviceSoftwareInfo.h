#pragma once
// A short summary of the device software in a folder (a storage root or a copy of one): what the backup
// jobs record in a backup's description and the report upload sends. The backup jobs fill the fields
// that readDeviceSoftwareInfo leaves alone.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

struct DeviceSoftwareInfo {
    std::wstring name;
    std::wstring brand;
    std::wstring platform;
    std::wstring version;      // as read, not normalised
    std::wstring creationdate; // UTC date of the reading, "YYYY-MM-DD"
    std::int64_t size = 0;
    std::wstring personalBackup; // "true" or "false"
    std::wstring hardwareID;
    std::wstring deviceUID;
    std::wstring converted;
};

// Stamps creationdate with today's UTC date, then reads brand, platform, version, hardwareID and
// deviceUID from folder\ZORIVAN\version.xml (software block) or, when that does not load,
// folder\QX6\version.xml (qx6 block). 0 when one loaded; otherwise reports exitCode 1149 and returns -1,
// leaving the five fields as they were.
int readDeviceSoftwareInfo(DeviceSoftwareInfo& info, const std::wstring& folder);

// The UTC date of a moment as "YYYY-MM-DD".
std::wstring utcDateText(std::int64_t secondsSince1970);

} // namespace ZorivanLorix
