#pragma once
// The package lists a package command carries: each package with its download data and its loaded
// install description, or the keys of the packages to uninstall.

#include <cstdint>
#include <memory>
#include <string>

namespace ZorivanLorix {

class InstallXml; // the install description (cli/install)

struct ContentDescription {
    std::int64_t fileSize = 0;
    std::int64_t fileSizeUncompressed = 0;
    std::wstring md5;
    std::wstring secondText; // sha1 (install commands) or index (restore commands)
    std::wstring url;
    std::wstring name;
    std::wstring description;
    // The encoded description as received; empty once a package reader has made its records from it.
    std::wstring installXML;
    std::wstring id;
};

struct InstallPackageEntry {
    ContentDescription content;
    ContentDescription secondDescription;
    std::shared_ptr<InstallXml> installXml;
};

struct UninstallPackageKey {
    std::wstring company;
    std::wstring product;
    std::wstring version;
};

} // namespace ZorivanLorix
