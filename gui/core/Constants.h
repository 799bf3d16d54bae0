#pragma once
// The GUI's fixed names, keys and codes, spelled once for every component.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace ZorivanLorix {

// ---- Program and product names ----
// The process image names are the program files' own names on Linux (no ".exe").
extern const QString kGuiProgramFileName;     // "Lorix"
extern const QString kGuiBaseName;            // "Lorix": root and prefix of the GUI log
extern const QString kBackendProgramFileName; // "LorixCLI"
extern const QString kBackendBaseName;        // "LorixCLI": status root, back-end log and abort file
extern const QString kUserAgentPrefix;        // "ZORIVAN Lorix "
extern const QString kDefaultDeviceNamePrefix; // "ZORIVAN "
extern const QString kMakerFolderName;        // "ZORIVAN"
extern const QString kProductFolderName;      // "ZORIVAN Lorix"
extern const QString kWorkFolderName;         // "ZORIVANLorix_tmp", also the segment's name
extern const QString kVersionLine;            // "Version 3.5.1 "

// ---- Folders and file-name parts ----
extern const QString kLanguageFolder; // "../share/Lorix/lang/"
extern const QString kStyleFolder;    // "../share/Lorix/css/"
extern const QString kLogFolderName;  // "logs"
extern const QString kAbortFilePrefix; // "ud_"
extern const QString kAbortFileTail;  // "_abort"
extern const QString kXmlSuffix;      // ".xml"
extern const QString kAbortTemplateName; // "tpl_abort.xml"
extern const QString kPendingActionFileName; // "lorix-action.xml"
extern const QString kDeviceRoutesFolder;   // "/ZORIVAN/Routes/"
extern const QString kDeviceContactsFolder; // "/ZORIVAN/Contacts/"
extern const QString kDeviceContactsFileName; // "lorixcontacts.txt"
extern const QString kKmlFileFilter;  // "*.kml"

// ---- Error families and fixed codes ----
extern const QString kBackendErrorPrefix; // "CB"
extern const QString kServerErrorPrefix;  // "FS"
extern const QString kGuiErrorPrefix;     // "CG"
// "CG2001" … "CG2017", "CG2019" … "CG2023", "CG2025", "CG2024", "CG2026", "CG2040", in this order.
extern const QStringList kGuiErrorCodes;
extern const QString CG2001, CG2002, CG2003, CG2004, CG2005, CG2006, CG2007, CG2008, CG2009, CG2010,
    CG2011, CG2012, CG2013, CG2014, CG2015, CG2016, CG2017, CG2019, CG2020, CG2021, CG2022, CG2023,
    CG2025, CG2024, CG2026, CG2040;
extern const QString CG2031;
extern const QString CB1028, CB1002, CB1004;
extern const QString FS201, FS203;
extern const QString kBackendSuccessCode; // kSuccessExitCode as text

// ---- Server result codes and query values ----
extern const QString kResultOk;            // "100"
extern const QString kResult103;           // "103"
extern const QString kResult218;           // "218"
extern const QString kResult221;           // "221"
extern const QString kResult251;           // "251"
extern const QString kRestoreNumberKey;    // "RestoreNumber"
extern const QString kRestoreNumberValue;  // "30"
extern const QString kDateKey;             // "DATE"
extern const QString kProductUpgradeError; // "205"

// ---- Status value keys of the back end ----
extern const QString kNeededSpaceSoftwareStorage, kNeededSpaceContentStorage, kAvailableSpaceSoftwareStorage,
    kAvailableSpaceContentStorage, kAvailableSpacePostInstSoftwareStorage, kAvailableSpacePostInstContentStorage,
    kPathKey, kDriveKey, kFileKey, kPathSizeKey, kUnitKey, kDownloadPackageId, kDownloadPackageSize,
    kDownloadPackageOffset, kFileNameKey, kExecutionTime;
// The values that say why a failure happened, the most precise first, and those that tell more of them
// (platform/StatusCauses.h, where each is told).
extern const QStringList kStatusCauseKeys;
extern const QStringList kStatusCauseDetailKeys;

// ---- Client events ----
extern const QString kEventKey, kResultCode, kResultText, kDownloadPackageIdList; // and the status keys above
extern const QString kEventDownloadPackage, kEventUpdateSoftware, kEventUpgradeDevice, kEventDrf,
    kEventUpdateLorix, kEventCreateBackup, kEventRestoreBackup, kEventLorixGui, kEventLorixServer,
    kEventUserFeedback, kEventUf1000;

// ---- Text pieces ----
extern const QString kLineBreakPlaceholder; // "[BR]"
extern const QString kLineFeed;             // "\n"
extern const QString kTwoLineFeeds;         // "\n\n"
extern const QString kEmptyText;            // ""

// ---- Device names, registrations, versions, feature flags ----
extern const QString kGeneralDeviceName, kDrfDeviceName, kMySystemDeviceName, kRegistrationDeviceName,
    kBackupRegistrationName;
extern const QString kRegistrationActive, kRegistrationUpgraded;
extern const QString kDeviceSoftwareVersion; // "7.6.0"
extern const QString kDisableMultiStorage, kDisableBackup, kDisableFlashFormat, kDisableCardFormat;

// ---- Account-server commands ("cmd") ----
extern const QString kCmdAddCustomer, kCmdAuthenticate, kCmdCheckLatestMap, kCmdCheckMapVersion, kCmdGetClientInfo,
    kCmdGetContentList, kCmdGetContentUrl, kCmdGetFtpUploadUrl, kCmdGetRegistrationList, kCmdGetSoftwareVersion,
    kCmdGetSoftwareVersion2, kCmdRegisterAdditionalContent, kCmdRegisterDevice, kCmdUpdateLatestMap,
    kCmdUpdateRegistration, kCmdUpgradeProduct, kCmdResolveSite, kCmdGetDrfPackageForRegistration,
    kCmdNotifyClientEvent, kCmdGetDeviceInformation;

// ---- Names the user types ----
// The 30 characters a typed name may not hold, in the order the test walks them.
extern const std::vector<std::string> kForbiddenNameCharacters;

// ---- Languages ----
// The 26 language codes, "1" first; main installs the default's translator last.
extern const std::vector<std::string> kLanguageCodes;
extern const std::string kDefaultLanguageCode; // "1"
// The one language written right to left: its style sheets and the error dialog turn round.
extern const QString kRightToLeftLanguageCode; // "65"

// ---- Contacts import ----
extern const QString kContactHomeSuffix; // " - Home"
extern const QString kContactWorkSuffix; // " - Work"
extern const QString kContactsLoginAddress, kContactsFeedAddress, kContactsAuthorisationHeader,
    kGeocodingAddress;

// ---- Web links ----
extern const QString kMakerWebSite, kMakerFaqPage, kHelpVideoAddress;

} // namespace ZorivanLorix
