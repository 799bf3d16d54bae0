/*
 * Builds an XML answer that describes either one given folder pair or the removable drives found,
 * and reports whether it was delivered. init stores the folders, and executeGetInfo takes an empty
 * m_folderPath as the request for all drives, so init has to run first. A GetInfoXml then receives
 * its drives through setDrives before one of its write methods builds a document and passes it on.
 * Both builders share appendSoftware, with a MapRule for their different treatment of maps. The
 * run over all drives also writes to the devices, through createDeviceMarkers.
 */
#include "cli/device/GetInfoJob.h"

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/VersionXml.h"

namespace ZorivanLorix {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The document owns the new element: the pointer needs no delete and is valid only until the
// document is cleared or destroyed. Children keep the order of the calls, which matters where a
// reader takes the last element of a name.
XMLElement* append(XMLElement* parent, const char* name) {
    XMLElement* element = parent->GetDocument()->NewElement(name);
    parent->InsertEndChild(element);
    return element;
}

XMLElement* appendText(XMLElement* parent, const char* name, const std::string& text) {
    XMLElement* element = append(parent, name);
    element->SetText(text.c_str());
    return element;
}

XMLElement* appendText(XMLElement* parent, const char* name, const std::wstring& text) {
    return appendText(parent, name, toUtf8(text));
}

XMLElement* appendSpace(XMLElement* parent, std::int64_t total, std::int64_t free) {
    XMLElement* space = append(parent, "space");
    appendText(space, "total", formatInt64(total));
    appendText(space, "free", formatInt64(free));
    return space;
}

std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

// Decides which maps are listed and how their digest is written. A map with the marker digest and
// size 0 is left out under AllDevices but listed under Folders, marker included.
enum class MapRule {
    AllDevices, // a digest and a size are needed; the marker text is written empty
    Folders     // a digest is needed and written as it is
};

// Returns the software element so that the caller can add fields of its own, as buildAllDrivesInfo
// does with the serial number. The caller checks software().isValid() beforehand; here only
// applications and contents are checked.
XMLElement* appendSoftware(XMLElement* device, const RemovableDrive& drive, MapRule rule) {
    const ClientSoftware software = drive.software();
    XMLElement* element = append(device, "software");
    appendText(element, "brand", software.getBrand());
    appendText(element, "platform", software.getPlatform());
    appendText(element, "version", software.getVersion());
    appendText(element, "hardwareID", software.getId());
    appendText(element, "gts", software.getGts());
    appendText(element, "deviceUID", software.getProductid());
    appendText(element, "IMEI", software.getIMEI());
    appendText(element, "style", software.getStyle());

    const std::vector<ClientApplication> apps = drive.apps();
    // The list element depends on the unfiltered vector: if every application is invalid, an empty
    // "apps" element remains. The contents and maps lists below behave the same way.
    if (!apps.empty()) {
        XMLElement* list = append(element, "apps");
        for (const ClientApplication& app : apps) {
            if (!app.isValid())
                continue;
            XMLElement* entry = append(list, "app");
            appendText(entry, "name", app.getName());
            appendText(entry, "brand", app.getBrand());
            appendText(entry, "version", app.getVersion());
            appendText(entry, "category", app.getCategory());
        }
    }
    const std::vector<ClientContent> contents = drive.contents();
    if (!contents.empty()) {
        XMLElement* list = append(element, "contents");
        for (const ClientContent& content : contents) {
            if (!content.isValid())
                continue;
            XMLElement* entry = append(list, "content");
            appendText(entry, "company", content.getCompany());
            appendText(entry, "name", content.getName());
            appendText(entry, "version", content.getVersion());
            appendText(entry, "category", content.getCategory());
            appendText(entry, "deletable", formatInt(content.getDeletable()));
        }
    }
    const std::vector<ClientMap>& maps = drive.maps();
    if (!maps.empty()) {
        XMLElement* list = append(element, "maps");
        for (const ClientMap& map : maps) {
            std::wstring md5 = map.getMd5();
            if (md5.empty() || (rule == MapRule::AllDevices && map.getSize() == 0))
                continue;
            // This has to come after the skip above, which would otherwise drop the map for its
            // empty digest. A map of 500 bytes with the marker is thus listed with an empty
            // md5SumFirst100kb.
            if (rule == MapRule::AllDevices && md5 == kMd5NotComputed)
                md5.clear();
            XMLElement* entry = append(list, "map");
            appendText(entry, "name", map.getName());
            appendText(entry, "file", map.getFile());
            appendText(entry, "md5SumFirst100kb", md5);
            appendText(entry, "size", formatInt64(map.getSize()));
            appendText(entry, "deletable", formatInt(map.getDeletable()));
            appendText(entry, "company", map.getCompany());
            appendText(entry, "version", map.getVersion());
            appendText(entry, "storageForSoftware", map.getStorageForSoftware());
        }
    }
    return element;
}

// Appends the element to the device element (unless it is null) and a copy of it to the disk element
// (when there is one).
void appendToBoth(XMLElement* device, XMLElement* disk, const char* name, const std::string& text) {
    if (device)
        appendText(device, name, text);
    if (disk)
        appendText(disk, name, text);
}

} // namespace

// ---------------------------------------------------------------------------------------------------

int GetInfoJob::init(const std::wstring& folderPath, const std::wstring& secondaryFolderPath, bool windows7,
                     bool computeMaps) {
    // Cleared first so that a second init with unusable folders does not keep the paths of the one
    // before.
    m_folderPath.clear();
    m_secondaryFolderPath.clear();
    // Without its first folder a given device cannot be described: every device is described instead.
    if (!folderPath.empty() && Directory_new(folderPath, true).exists()) {
        m_folderPath = folderPath;
        // The second folder counts only beside a usable first one; if it does not exist it is
        // ignored and the device is described as a single one.
        if (!secondaryFolderPath.empty() && Directory_new(secondaryFolderPath, true).exists())
            m_secondaryFolderPath = secondaryFolderPath;
    }
    m_initialised = true;
    m_windows7 = windows7;
    computeMapsInfo = computeMaps;
    return 0;
}

int GetInfoJob::executeGetInfo() {
    bool delivered = false;
    if (m_folderPath.empty()) {
        // The same identifier serves the listing and the later classification, so it has to
        // outlive both.
        usbDiskIdentifier devices(std::wstring(), m_windows7);
        RemovableDriveList list(&devices);
        GetInfoXml writer;
        writer.setDrives(list.listRemovableDrives());
        delivered = writer.writeAllDrivesInfo(devices);
    } else {
        GetInfoXml writer;
        // The given folders become a list of one drive, so buildDriveInfo can loop like the other
        // builder.
        writer.setDrives({RemovableDrive(m_folderPath, m_secondaryFolderPath)});
        delivered = writer.writeDriveInfo();
    }
    if (!delivered) {
        // The GUI would read an old answer as the devices of now: the command fails.
        logLine(L"GET_INFO: the answer could not be delivered");
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------

GetInfoXml::GetInfoXml() {
    initRootName();
}

// The root element is named after the running program without its last extension: "tool.exe" gives
// "tool", "a.b.exe" gives "a.b", and a name without a dot stays whole.
void GetInfoXml::initRootName() {
    std::wstring name = exeFileName(L"\\");
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name = name.substr(0, dot);
    m_rootName = name;
}

// Clearing first makes the document reusable but invalidates every element taken from it earlier.
// The declaration goes in before the root because XML allows it only at the very start.
XMLElement* GetInfoXml::newDocument(XMLDocument& document) const {
    document.Clear();
    addUtf8Declaration(document);
    XMLElement* root = document.NewElement(toUtf8(m_rootName).c_str());
    document.InsertEndChild(root);
    return root;
}

// The first disk that matches the letter in one of its four letter fields decides, even if a later
// one matches too. A letter no disk knows gives false, which lets a second volume join the current
// device.
bool GetInfoXml::externalReplacedOf(const usbDiskIdentifier& devices, const std::wstring& letter) {
    for (const DiskInfo& info : devices.diskInfos()) {
        if (matchesDriveLetter(letter, info.internalLetter) ||
            matchesDriveLetter(letter, info.externalLetter) ||
            matchesDriveLetter(letter, info.lun0ExternalLetter) ||
            matchesDriveLetter(letter, info.lun1ExternalLetter))
            return info.externalReplaced;
    }
    return false;
}

// One pass over the drives, with the current two-volume device carried from one drive to the next.
// Kind 0 gets an element of its own, kind 1 opens a "multiple" element, and kind 2 joins the
// latest one unless there is none yet or its disk is flagged externalReplaced. The order of
// m_drives therefore matters: a second volume has to follow its own first volume to land in the
// right element.
void GetInfoXml::buildAllDrivesInfo(XMLDocument& document, const usbDiskIdentifier& devices) {
    XMLElement* root = newDocument(document);
    XMLElement* multiDevice = nullptr;
    XMLElement* multiDisks = nullptr;
    std::int64_t sumTotal = 0;
    std::int64_t sumFree = 0;

    for (const RemovableDrive& drive : m_drives) {
        const DriveLetters primary = drive.primaryLetters();
        const int kind = devices.classifyDrive(primary.letter);
        XMLElement* device = nullptr;
        const std::string kml = drive.description().getHasTracks() ? "yes" : "no";

        if (kind == 0) {
            device = append(root, "removable");
            device->SetAttribute("type", singleValueText);
            appendText(device, "kml", kml);
        } else if (kind == 1 || !multiDevice || externalReplacedOf(devices, primary.letter)) {
            device = append(root, "removable");
            device->SetAttribute("type", "multiple");
            multiDevice = device;
            multiDisks = append(device, "disks");
            appendText(device, "kml", kml);
            // The sums restart with each new "multiple" element, so volumes of an earlier device
            // are not counted in. A first volume of 100 total and 40 free followed by a second of
            // 50 and 10 ends at 150 and 50.
            sumTotal = drive.totalSpace();
            sumFree = drive.freeSpace();
        } else {
            device = multiDevice;
            sumTotal += drive.totalSpace();
            sumFree += drive.freeSpace();
        }

        XMLElement* disk = nullptr;
        if (kind != 0) {
            // multiDisks cannot be null here: a kind other than 0 has either just opened a
            // "multiple" element or joined an existing one, and multiDevice and multiDisks are set
            // together.
            disk = append(multiDisks, "disk");
            disk->SetAttribute("type", toUtf8(kind == 1 ? storageForSoftware : storageForContent).c_str());
        }
        // The second volume of a device adds no fields of its own to the device element.
        XMLElement* deviceFields = kind == 2 ? nullptr : device;

        // A drive without a letter gives an empty text, not a lone colon.
        const std::string letterText = primary.isSet() ? toUtf8(primary.letter) + ":" : std::string();
        if (kind == 2)
            appendText(device, "seconddriveletter", letterText);
        appendToBoth(deviceFields, disk, "driveletter", letterText);
        appendToBoth(deviceFields, disk, "name", toUtf8(drive.name()));
        appendToBoth(deviceFields, disk, "writeable", flagText(drive.isWriteable()));
        const std::string serial = toUtf8(formatInt64(volumeSerialNumber(primary.drive)));
        appendToBoth(deviceFields, disk, "serialNumber", serial);
        // A single device carries its space itself; for the others it belongs to the disk element,
        // and the device gets the sums at the end of the pass.
        if (kind == 0)
            appendSpace(device, drive.totalSpace(), drive.freeSpace());
        else
            appendSpace(disk, drive.totalSpace(), drive.freeSpace());

        if (kind != 2)
            appendText(device, "MIS", drive.description().getMisText());

        // For a second volume this is the shared device element, which can so hold two software
        // blocks; the serial number inside each tells which volume it came from. Markers are
        // written only to volumes with valid software, so other drives are left untouched.
        if (drive.software().isValid()) {
            XMLElement* software = appendSoftware(device, drive, MapRule::AllDevices);
            createDeviceMarkers(primary.root);
            appendText(software, "serialNumber", serial);
        }

        // The GUI reads a device's last space element: the sum of its volumes so far.
        if (multiDevice && (kind == 2 || (kind == 1 && !drive.secondaryLetters().isSet())))
            appendSpace(multiDevice, sumTotal, sumFree);
    }
}

// Describes given folders instead of drive letters: "driveletter" holds the folder path, and each
// disk has the same fixed name. A second folder path turns the device into a "multiple" one with
// two disks.
void GetInfoXml::buildDriveInfo(XMLDocument& document) {
    XMLElement* root = newDocument(document);
    for (const RemovableDrive& drive : m_drives) {
        const std::wstring secondaryPath = drive.secondaryFolderPath();
        XMLElement* device = append(root, "removable");
        const std::string name = toUtf8(std::wstring(deviceFolderName));
        if (!drive.folderPath().empty() && secondaryPath.empty()) {
            device->SetAttribute("type", singleValueText);
            appendText(device, "driveletter", drive.folderPath());
            appendText(device, "name", name);
            appendText(device, "writeable", flagText(drive.isWriteable()));
            appendSpace(device, drive.totalSpace(), drive.freeSpace());
            appendText(device, "MIS", drive.description().getMisText());
        } else {
            device->SetAttribute("type", "multiple");
            XMLElement* disks = append(device, "disks");
            XMLElement* first = append(disks, "disk");
            first->SetAttribute("type", toUtf8(storageForSoftware).c_str());
            appendText(first, "driveletter", drive.folderPath());
            appendText(first, "name", name);
            appendText(first, "writeable", flagText(drive.isWriteable()));
            appendSpace(first, drive.totalSpace(), drive.freeSpace());

            Directory_new secondary(secondaryPath, true);
            XMLElement* second = append(disks, "disk");
            second->SetAttribute("type", toUtf8(storageForContent).c_str());
            appendText(second, "driveletter", secondaryPath);
            appendText(second, "name", name);
            appendText(second, "writeable", flagText(!secondary.isWriteProtected()));
            const std::int64_t free = secondary.freeSpace();
            // A folder object offers used and free space but its total is formed here: 30 used and
            // 70 free give 100.
            appendSpace(second, secondary.usedSpace() + free, free);
            appendText(device, "MIS", drive.description().getMisText());
        }
        if (drive.software().isValid())
            appendSoftware(device, drive, MapRule::Folders);

        // Closes each device with its overall space, which must stay the last space element. A
        // first folder of 100 total and 40 free plus a second with 30 used and 20 free gives 150
        // and 60; a second folder that does not exist adds nothing.
        std::int64_t total = drive.totalSpace();
        std::int64_t free = drive.freeSpace();
        Directory_new secondary(secondaryPath, true);
        if (!secondaryPath.empty() && secondary.exists()) {
            const std::int64_t secondaryFree = secondary.freeSpace();
            total += secondary.usedSpace() + secondaryFree;
            free += secondaryFree;
        }
        appendSpace(device, total, free);
    }
}

// The document lives only for this call, so it is built and handed over in one go. The result
// travels up to executeGetInfo, which fails the command on false.
bool GetInfoXml::writeAllDrivesInfo(const usbDiskIdentifier& devices) {
    XMLDocument document;
    buildAllDrivesInfo(document, devices);
    return writeAnswerDocument(document);
}

bool GetInfoXml::writeDriveInfo() {
    XMLDocument document;
    buildDriveInfo(document);
    return writeAnswerDocument(document);
}

// Puts three empty marker files on the volume. On macOS .metadata_never_index keeps Spotlight from
// indexing it, and no_log inside .fseventsd turns off the logging of file events there.
void GetInfoXml::createDeviceMarkers(const std::wstring& root) {
    const std::wstring trashes = joinDevicePath(root, L".Trashes");
    const std::wstring neverIndex = joinDevicePath(root, L".metadata_never_index");
    const std::wstring eventsFolder = joinDevicePath(root, L".fseventsd");
    const std::wstring noLog = joinDevicePath(eventsFolder, L"no_log", PathJoin::slash);
    const std::wstring markers[] = {trashes, neverIndex, noLog};

    bool allInPlace = true;
    for (const std::wstring& marker : markers) {
        File_platformIndependent file(marker);
        // A marker has to exist and be empty. One that is missing or holds, say, 12 bytes makes
        // all three be rebuilt; with all in place the method returns without writing to the
        // device.
        if (!file.exists() || file.size() != 0)
            allInPlace = false;
    }
    if (allInPlace)
        return;

    for (const std::wstring& marker : markers) {
        File_platformIndependent file(marker);
        if (file.exists())
            file.remove();
    }
    // Runs after the files are gone, so no_log is removed before the folder around it. The two
    // other names are tried as folders as well, because a folder of that name would stand in the
    // way of the file.
    for (const std::wstring& folder : {trashes, neverIndex, eventsFolder}) {
        Directory_new directory(folder);
        if (directory.exists())
            directory.remove();
    }
    // The names start with a dot, which hides them here: nothing else marks them hidden.
    for (const std::wstring& marker : markers) {
        // A marker that cannot be created is passed over without an error; the next run finds it
        // missing and tries again.
        File_platformIndependent file(marker);
        if (file.create())
            file.close();
    }
}

} // namespace ZorivanLorix
