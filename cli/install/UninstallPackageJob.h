#pragma once
// The UNINSTALL_PACKAGE job: finds an installed package's registration in the device's updates.xml,
// deletes the files it lists, takes the XML elements its installation added out of the device's XML
// files and drops the registration.

#include <memory>
#include <string>
#include <vector>

#include "cli/device/IUpdateUninstaller.h"
#include "cli/device/UpdateEntry.h"

namespace tinyxml2 {
class XMLElement;
}

namespace ZorivanLorix {

class IFileUpdateUninstaller : public IUpdateUninstaller {};
class IXmlUpdateUninstaller : public IUpdateUninstaller {};

// Deletes the registration's files below the storage that holds them. Always true: a file that is gone
// or cannot be deleted is passed over.
class DefaultFileUpdateUninstaller : public IFileUpdateUninstaller {
public:
    IUpdateUninstaller* clone() const override;
    bool uninstall(const UpdateEntry& entry, const std::wstring& storageRoot,
                   const std::wstring& primaryRoot) override;
};

// Removes, per recorded XML change, the elements below the change's base that match its condition, in
// the XML file on the primary storage. False when a file cannot be loaded (the later changes are then
// left alone).
class DefaultXmlUpdateUninstaller : public IXmlUpdateUninstaller {
public:
    IUpdateUninstaller* clone() const override;
    bool uninstall(const UpdateEntry& entry, const std::wstring& storageRoot,
                   const std::wstring& primaryRoot) override;
    // The element's text at the condition's path (its own text when the condition holds no path) is not
    // empty and equals the condition's value exactly.
    static bool matchesCondition(tinyxml2::XMLElement* element, const std::wstring& condition);
};

// Runs the uninstallers, in the order added, over one registration of the device at `devicePath`.
class PackageUninstaller {
public:
    explicit PackageUninstaller(const std::wstring& devicePath);
    // Takes ownership; a null pointer is ignored.
    void addUninstaller(IUpdateUninstaller* uninstaller);
    // True when the key's registration was found, undone and dropped from updates.xml. The run's change
    // of the device (beginDeviceChange) begins before the first uninstaller runs; where the run's
    // pending-action file cannot be written then, nothing is changed and the failure is reported
    // (failureReported).
    bool uninstall(const UpdateInfo& key);
    // The last uninstall's failure has been reported as the run's status.
    bool failureReported() const { return m_reported; }

private:
    std::wstring m_devicePath;
    std::vector<std::unique_ptr<IUpdateUninstaller>> m_uninstallers;
    bool m_reported = false;
};

class UninstallPackageJob {
public:
    UninstallPackageJob();

    // 0 with the five texts kept, or -1 after a report when the primary storage cannot be written.
    int init(std::wstring primaryPath, std::wstring company, std::wstring name, std::wstring version,
             std::wstring cardPath);
    // 0 when the package was uninstalled, its change of the device finished (finishDeviceChange); -1
    // after a report; 1 without a successful init.
    int run();

private:
    std::wstring m_primaryPath;
    std::wstring m_cardPath;
    std::wstring m_company;
    std::wstring m_name;
    std::wstring m_version;
    bool m_initialized = false;
};

} // namespace ZorivanLorix
