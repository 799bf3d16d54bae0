#pragma once
// The device storages GET_INFO describes: one drive, or one device's internal drive together with its
// storage card, read completely when constructed (label, write access, space, the version
// description, the maps found on the drive, the track folder and MIS.txt); and the list of such drives
// built from the PC's removable drives and the detected devices.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/device/ClientRecords.h"
#include "cli/device/usbDiskIdentifier.h"

namespace ZorivanLorix {

class ClientVersionXmlFile;

// The three forms of one drive letter: "E", "E:" and "E:\".
struct DriveLetters {
    DriveLetters() = default;
    // From any text whose first character is the letter; an empty text gives three empty texts.
    explicit DriveLetters(const std::wstring& text);
    bool isSet() const { return !letter.empty(); }

    std::wstring letter;
    std::wstring drive;
    std::wstring root;
};

class DriveDescription {
public:
    std::wstring getName() const { return m_name; }
    void setName(const std::wstring& value) { m_name = value; }
    bool isWriteable() const { return m_writeable; }
    void setWriteable(bool value) { m_writeable = value; }
    std::int64_t getTotalSpace() const { return m_totalSpace; }
    void setTotalSpace(std::int64_t value) { m_totalSpace = value; }
    std::int64_t getFreeSpace() const { return m_freeSpace; }
    void setFreeSpace(std::int64_t value) { m_freeSpace = value; }
    ClientSoftware getSoftware() const { return m_software; }
    void setSoftware(const ClientSoftware& value) { m_software = value; }
    std::vector<ClientApplication> getApps() const { return m_apps; }
    void setApps(const std::vector<ClientApplication>& value) { m_apps = value; }
    std::vector<ClientContent> getContents() const { return m_contents; }
    void setContents(const std::vector<ClientContent>& value) { m_contents = value; }
    const std::vector<ClientMap>& getMaps() const { return m_maps; }
    void setMaps(const std::vector<ClientMap>& value) { m_maps = value; }
    void addMap(const ClientMap& map) { m_maps.push_back(map); }
    // The drive reader marks where a described map's file lies.
    void setMapStorage(std::size_t index, const std::wstring& storage) {
        if (index < m_maps.size())
            m_maps[index].setStorageForSoftware(storage);
    }
    bool getHasTracks() const { return m_hasTracks; }
    void setHasTracks(bool value) { m_hasTracks = value; }
    // The bytes of MIS.txt as read, up to its first NUL.
    std::string getMisText() const { return m_misText; }
    void setMisText(const std::string& value) { m_misText = value; }

private:
    std::wstring m_name;
    bool m_writeable = false;
    std::int64_t m_totalSpace = 0;
    std::int64_t m_freeSpace = 0;
    ClientSoftware m_software;
    std::vector<ClientApplication> m_apps;
    std::vector<ClientContent> m_contents;
    std::vector<ClientMap> m_maps;
    bool m_hasTracks = false;
    std::string m_misText;
};

class RemovableDrive {
public:
    // A drive, with the card drive of its device when `secondary` is set.
    RemovableDrive(const DriveLetters& primary, const DriveLetters& secondary);
    // A device given by its folders; the secondary folder may be empty.
    RemovableDrive(const std::wstring& folderPath, const std::wstring& secondaryFolderPath);
    virtual ~RemovableDrive() = default;

    std::wstring name() const { return m_description.getName(); }
    bool isWriteable() const { return m_description.isWriteable(); }
    std::int64_t totalSpace() const { return m_description.getTotalSpace(); }
    std::int64_t freeSpace() const { return m_description.getFreeSpace(); }
    ClientSoftware software() const { return m_description.getSoftware(); }
    std::vector<ClientApplication> apps() const { return m_description.getApps(); }
    std::vector<ClientContent> contents() const { return m_description.getContents(); }
    const std::vector<ClientMap>& maps() const { return m_description.getMaps(); }
    DriveLetters primaryLetters() const { return m_primaryLetters; }
    DriveLetters secondaryLetters() const { return m_secondaryLetters; }
    std::wstring folderPath() const { return m_folderPath; }
    std::wstring secondaryFolderPath() const { return m_secondaryFolderPath; }
    const DriveDescription& description() const { return m_description; }

    // The bytes of <folder>\MIS.txt: at most 9,999, up to the first NUL; empty when there is none.
    static std::string readMisText(const std::wstring& folder);
    // Adds the map files of one folder to the description (or marks the described map they belong to).
    // `known` is the list the files are looked up in; `storage` is "true" for the internal drive.
    void scanMapFolder(const std::wstring& folder, const std::vector<ClientMap>& known,
                       const std::wstring& storage);

private:
    void readFromDrives();
    void readFromFolders();
    void readVersionDescription(ClientVersionXmlFile& versionFile, const std::wstring& secondRoot);

    std::wstring m_folderPath;
    std::wstring m_secondaryFolderPath;
    DriveLetters m_primaryLetters;
    DriveLetters m_secondaryLetters;
    DriveDescription m_description;
};

class RemovableDriveList {
public:
    // Not owned: the detector must outlive listRemovableDrives.
    explicit RemovableDriveList(usbDiskIdentifierInterface* devices) : m_devices(devices) {}

    // Every removable drive with a readable volume; a device's internal drive is paired with its
    // usable card, and the card follows its pair as an entry of its own.
    std::vector<RemovableDrive> listRemovableDrives();

private:
    std::vector<DriveLetters> allLogicalDrives() const;

    usbDiskIdentifierInterface* m_devices = nullptr;
};

// The 32-bit serial of the volume a drive or root path names; 0 when it cannot be read.
std::uint32_t volumeSerialNumber(const std::wstring& drive);

} // namespace ZorivanLorix
