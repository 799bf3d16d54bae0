/*
 * Fills a summary from the first version.xml below a folder that loads, and turns moments into
 * date text. readDeviceSoftwareInfo stamps the date first, then tries readFrom on one place after
 * the other. The date is therefore set even when both fail and the failure is reported.
 */
#include "cli/device/DeviceSoftwareInfo.h"
#include "cli/core/ResultCodes.h"

#include <cstdio>
#include <ctime>
#include <tinyxml2.h>

#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DevicePaths.h"

namespace ZorivanLorix {

namespace {

bool readFrom(DeviceSoftwareInfo& info, const std::wstring& path, const std::string& block) {
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    tinyxml2::XMLElement* root = document.RootElement();
    // Once a file has loaded, all five fields are overwritten; without a root element each becomes
    // empty.
    const auto leaf = [&](const char* name) {
        std::string text;
        if (root != nullptr)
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

std::wstring utcDateText(std::int64_t secondsSince1970) {
    const std::time_t moment = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    gmtime_r(&moment, &parts);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so moment 0 gives 70 + 1900, 0 + 1 and 1:
    // "1970-01-01".
    std::snprintf(text, sizeof text, "%.2i-%.2i-%.2i", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return fromUtf8(text);
}

int readDeviceSoftwareInfo(DeviceSoftwareInfo& info, const std::wstring& folder) {
    info.creationdate = utcDateText(static_cast<std::int64_t>(std::time(nullptr)));
    if (readFrom(info, joinDevicePath(folder, L"ZORIVAN\\version.xml"), "software"))
        return 0;
    // Reached only when the first file did not load; one that loads with blank fields still ends
    // the search.
    if (readFrom(info, joinDevicePath(folder, L"QX6\\version.xml"), "qx6"))
        return 0;
    StatusXml::instance().reportFailure(
        {100, L"The version xml could not be found in the source folder!", folder},
        exitCodeVersionXmlNotFound);
    return -1;
}

} // namespace ZorivanLorix
