#pragma once
// UPLOAD_FILES: which report files of a device go to the server (from UploaderSettings.xml or the
// list the command carries), collecting the ones that exist, and handing them to the upload transport.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml2.h>

namespace ZorivanLorix {

struct CommandRecord;
struct DeviceSoftwareInfo;

// (path relative to the device drive, keep text): the keep text is the doNotDelete attribute, "0"
// when absent; only "0" lets the file be deleted after its upload.
using UploadFileList = std::vector<std::pair<std::wstring, std::wstring>>;
// Paths relative to the device drive; the regular files directly inside are sent and deleted.
using UploadFolderList = std::vector<std::wstring>;
// (full path, keep text), each once, in ascending order.
using CollectedUploads = std::set<std::pair<std::wstring, std::wstring>>;

// The root element name of the settings document.
inline constexpr char kUploaderSettingsRoot[] = "uploaderSettings";

// The settings file beside the program: <etc folder>/UploaderSettings.xml.
std::wstring uploaderSettingsPath();

// Reads the list for this device: the given settings element when there is one (the file is not
// opened), else the first matching specialDeviceSettings of the file, else its defaultDeviceSettings7
// for a software version beginning with 6 or 7. 0, or -1 after a reported error (1148, 1150, 1151).
int readUploaderSettings(const std::wstring& settingsPath, const std::string& rootName,
                         const DeviceSoftwareInfo& info, UploadFileList& files, UploadFolderList& folders,
                         tinyxml2::XMLElement* settings = nullptr);
// Appends the items of one settings element. -1 after reporting 1148 when the element is absent or an
// item would leave the device drive.
int readUploadItems(tinyxml2::XMLElement* element, UploadFileList& files, UploadFolderList& folders);
// The existing regular files the lists name on the drive; missing ones are skipped. Always 0.
int collectUploadFiles(const std::wstring& drive, const UploadFileList& files,
                       const UploadFolderList& folders, CollectedUploads& uploads);

// The whole command: 0 when it succeeded, -1 when it failed. Only the settings errors (and the device
// summary's own error, after which the command still counts as done) write a status document.
int uploadDeviceReports(const CommandRecord& record, tinyxml2::XMLElement* settings);

} // namespace ZorivanLorix
