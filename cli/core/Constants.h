#pragma once
// The back end's named constants: fixed names of device folders and files, value keys of the status
// document and the few numbers several jobs must agree on. Texts the GUI or stored files rely on are
// spelled exactly as they appear there.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/StatusCauses.h"

namespace ZorivanLorix {

// ---- Numbers ----
// Added to every needed size in the device space checks.
inline constexpr std::int64_t spaceSafetyMargin = 10485760;
// Retries after an incomplete download.
inline constexpr int maxDownloadRetries = 3;

// ---- Separators ----
inline constexpr wchar_t backslash[] = L"\\";
inline constexpr wchar_t slash[] = L"/";
// Separator of extension lists ("png;bmp").
inline constexpr wchar_t extensionListSeparator = L';';

// ---- Installer values (empty when missing) ----
std::wstring registryCompany();
std::wstring registryProduct();
std::wstring registryVersion();

// ---- Work folder and status files ----
inline constexpr wchar_t statusFilePrefix[] = L"ud_";
inline constexpr wchar_t guiProgramFileName[] = L"Lorix";
// Name of the write-test folder or file.
inline constexpr wchar_t writeTestName[] = L"Lorix_131284_tmp";
// The work folder's name in file mode.
inline constexpr char fileModeWorkFolderName[] = "ZORIVANLorix_tmp";

// ---- Device folders and files ----
inline constexpr wchar_t deviceFolderName[] = L"ZORIVAN";
inline constexpr wchar_t mapFolderPath[] = L"ZORIVAN\\MAP";
inline constexpr wchar_t mapFolderPathLowerCase[] = L"ZORIVAN\\map";
inline constexpr wchar_t qx6FolderName[] = L"QX6";
inline constexpr wchar_t versionXmlFileName[] = L"version.xml";
inline constexpr wchar_t updatesXmlFileName[] = L"updates.xml";
inline constexpr wchar_t versionBackupFolderName[] = L".DeviceConfigurationBackupFile";
inline constexpr wchar_t versionBackupFileName[] = L"version_bkp";
inline constexpr wchar_t misFileName[] = L"MIS.txt";
inline constexpr wchar_t tracksFolderName[] = L"Tracks";
inline constexpr wchar_t kmlExtension[] = L"kml";
// The end of the name of a copy in progress on the device, which replaces its target once complete.
inline constexpr wchar_t partFileSuffix[] = L".lorixpart";
// The end of the name under which an installation writes a device file beside the copy it replaces.
inline constexpr wchar_t besideFileSuffix[] = L".lorix-new";
inline constexpr wchar_t csvExtension[] = L"csv";
inline constexpr wchar_t csvExtensionUpperCase[] = L"CSV";
inline constexpr wchar_t mapFileExtension[] = L".map";
inline constexpr wchar_t temporaryLocationFolderName[] = L".LorixTemporaryLocation";
inline constexpr wchar_t incompleteSuffix[] = L"_INCOMPLETE.xml";
// The pending-action file at the root of the device's first drive.
inline constexpr wchar_t indicatorFileName[] = L"lorix-action.xml";
// The contacts file below a drive.
inline constexpr wchar_t contactsFileBelowDrive[] = L"ZORIVAN/Contacts/contacts.txt";
inline constexpr char contactsGroupName[] = "[Lorix imported contacts]";
// Volume labels given when the first drive and the memory card are formatted.
inline constexpr char internalVolumeLabel[] = "ZORIVAN";
inline constexpr char cardVolumeLabel[] = "ROREVAVID";

// ---- Install locations and answer texts ----
inline constexpr wchar_t storageForSoftware[] = L"storage_for_software";
inline constexpr wchar_t storageForContent[] = L"storage_for_content";
// The GET_INFO device type of a device with one storage.
inline constexpr char singleValueText[] = "single";
inline constexpr wchar_t megabyteUnit[] = L"MB";

// ---- Upload settings ----
inline constexpr wchar_t backupSettingsPath[] = L"res/xml/BackupSettings.xml";

// ---- Value keys of the status document ----
inline constexpr wchar_t exitCodeKey[] = L"exitCode";
inline constexpr wchar_t pathKey[] = L"PATH";
inline constexpr wchar_t driveKey[] = L"DRIVE";
inline constexpr wchar_t fileKey[] = L"FILE";
// The causes a failure names beside FILE, and what tells more of them, as wide keys:
// statusCauseKey::inUse is L"IN_USE" (platform/StatusCauses.h, where each is told and listed).
template <std::size_t N> struct WideStatusKey { wchar_t text[N]; };
template <std::size_t N> constexpr WideStatusKey<N> wideStatusKey(const char (&name)[N]) {
    WideStatusKey<N> key{};
    for (std::size_t i = 0; i < N; ++i)
        key.text[i] = static_cast<wchar_t>(name[i]);
    return key;
}
namespace statusCauseKey {
#define LORIX_STATUS_CAUSE_KEY(id, value)                                                                    \
    inline constexpr auto id##Text = wideStatusKey(statusCause::id);                                         \
    inline constexpr const wchar_t* id = id##Text.text;
LORIX_STATUS_CAUSES(LORIX_STATUS_CAUSE_KEY)
LORIX_STATUS_CAUSE_DETAILS(LORIX_STATUS_CAUSE_KEY)
#undef LORIX_STATUS_CAUSE_KEY
} // namespace statusCauseKey
inline constexpr wchar_t pathSizeKey[] = L"PATH_SIZE";
inline constexpr wchar_t unitKey[] = L"UNIT";
inline constexpr wchar_t downloadPackageIdKey[] = L"downloadPackageID";
inline constexpr wchar_t downloadPackageSizeKey[] = L"downloadPackageSize";
inline constexpr wchar_t downloadPackageOffsetKey[] = L"downloadPackageOffset";
inline constexpr wchar_t fileNameKey[] = L"fileName";
inline constexpr wchar_t availableSpaceSoftwareStorageKey[] = L"availableSpaceSoftwareStorage";
inline constexpr wchar_t availableSpaceContentStorageKey[] = L"availableSpaceContentStorage";
inline constexpr wchar_t neededSpaceSoftwareStorageKey[] = L"neededSpaceSoftwareStorage";
inline constexpr wchar_t neededSpaceContentStorageKey[] = L"neededSpaceContentStorage";
inline constexpr wchar_t availableSpacePostInstSoftwareStorageKey[] =
    L"availableSpacePostInstSoftwareStorage";
inline constexpr wchar_t availableSpacePostInstContentStorageKey[] = L"availableSpacePostInstContentStorage";
inline constexpr wchar_t driveNameKey[] = L"DriveName";
inline constexpr wchar_t driveNameExternalKey[] = L"DriveNameExternal";
inline constexpr char executionTimeElement[] = "executionTime";

} // namespace ZorivanLorix
