/*
 * Fills a device's identity from the version.xml below a folder, trying two places in turn and
 * reporting an error only when neither file loads.
 */
#include "cli/data/BackupDeviceInfo.h"

#include <cstdio>
#include <ctime>

#include "cli/core/StatusXml.h"
#include "cli/core/TextHelpers.h"
#include "cli/core/XmlPath.h"

namespace ZorivanLorix {
namespace backupdevice {

namespace {

// tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give "2024-03-05".
std::wstring todayUtc() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%.2i-%.2i-%.2i", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return fromUtf8(text);
}

// The result tells only whether the file loaded, not whether its elements were found; on false,
// `info` is left untouched for the next try.
bool readSoftwareBlock(DeviceSoftwareInfo& info, const std::wstring& file, const std::string& block) {
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, file)) {
        return false;
    }
    tinyxml2::XMLElement* root = document.RootElement();
    // Block "qx6" and name "brand" make the path "/config/qx6/brand".
    auto leaf = [&](const char* name) {
        std::string text;
        queryXmlText(root, "/config/" + block + "/" + name, text);
        return fromUtf8(text);
    };
    info.brand = leaf("brand");
    info.platform = leaf("platform");
    info.version = leaf("version");
    info.hardwareID = leaf("id");
    info.deviceUID = leaf("productid");
    return true;
}

} // namespace

int readDeviceSoftwareInfo(DeviceSoftwareInfo& info, const std::wstring& folder) {
    info.creationdate = todayUtc();
    // A first file that loads ends the search, even if it lacks some values.
    if (readSoftwareBlock(info, folder + L"\\ZORIVAN\\version.xml", "software") ||
        readSoftwareBlock(info, folder + L"\\QX6\\version.xml", "qx6")) {
        return 0;
    }
    StatusXml& status = StatusXml::instance();
    status.setStatus(statErrorOccured);
    status.addDescriptionNumber(100);
    status.addDescription(L"The version xml could not be found in the source folder!");
    status.addDescription(folder);
    status.setStatusValue(L"exitCode", L"1149");
    status.reportStatus();
    return -1;
}

} // namespace backupdevice
} // namespace ZorivanLorix
