#pragma once
// GET_INFO: describes every connected device (or one device given by its folders) in one answer
// document, the command's only output. While describing a device drive with a software description
// the all-devices form also lays the hidden marker files on that drive.

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/device/RemovableDrive.h"
#include "cli/device/usbDiskIdentifier.h"

namespace ZorivanLorix {

class GetInfoJob {
public:
    GetInfoJob() = default;

    // Keeps the folders that exist (none when the first one is missing, so that every device is
    // described instead) and sets the process-wide computeMapsInfo flag. Always 0.
    int init(const std::wstring& folderPath, const std::wstring& secondaryFolderPath, bool windows7,
             bool computeMaps);
    // Builds and delivers the answer: 0, or -1 when it could not be delivered (logged).
    int executeGetInfo();

    const std::wstring& folderPath() const { return m_folderPath; }
    const std::wstring& secondaryFolderPath() const { return m_secondaryFolderPath; }

private:
    bool m_initialised = false;
    std::wstring m_folderPath;
    std::wstring m_secondaryFolderPath;
    bool m_windows7 = false;
};

class GetInfoXml {
public:
    GetInfoXml();
    ~GetInfoXml() = default;

    // The running program's file name without its extension: the answer's root element.
    virtual void initRootName();
    const std::wstring& rootName() const { return m_rootName; }
    void setDrives(const std::vector<RemovableDrive>& drives) { m_drives = drives; }

    // Build the answer (all detected devices, or the one device of the given folders) without
    // delivering it.
    void buildAllDrivesInfo(tinyxml2::XMLDocument& document, const usbDiskIdentifier& devices);
    void buildDriveInfo(tinyxml2::XMLDocument& document);
    // Build and deliver (segment, or the answer file in file mode); true when delivered.
    bool writeAllDrivesInfo(const usbDiskIdentifier& devices);
    bool writeDriveInfo();

    static bool externalReplacedOf(const usbDiskIdentifier& devices, const std::wstring& letter);
    // The empty hidden files ".Trashes", ".metadata_never_index" and ".fseventsd/no_log" at a drive
    // root ("E:\"), recreated unless all three are already there and empty.
    static void createDeviceMarkers(const std::wstring& root);

private:
    tinyxml2::XMLElement* newDocument(tinyxml2::XMLDocument& document) const;

    std::wstring m_rootName;
    std::vector<RemovableDrive> m_drives;
};

} // namespace ZorivanLorix
