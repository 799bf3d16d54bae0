/*
 * Defines the texts the GUI's components share: program names, path parts, error codes, document
 * keys, commands and web addresses. Error codes and some lists are put together from other
 * constants at start-up, so a constant has to stand below those it is made from. The order of
 * start-up between source files is not fixed: a static object elsewhere must not read these values
 * in its own initialiser. The header has to be included here, because its extern declarations give
 * the const definitions external linkage; without them other files would not link.
 */
#include "gui/core/Constants.h"

#include "gui/core/BackendNumbers.h"
#include "platform/StatusCauses.h"

namespace ZorivanLorix {

namespace {
// Taking the array by reference lets the compiler deduce its length N, so a table needs no end
// marker. The order of the array is kept, and kStatusCauseKeys depends on it. QLatin1String turns
// each byte into one character, so the names have to stay ASCII: a UTF-8 "é" would come out as two
// characters.
template <std::size_t N> QStringList latinNames(const char* const (&names)[N]) {
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}
} // namespace

// The file name and the base name hold equal text but serve apart: the first has to match the
// process image, the second goes into log and document names.
const QString kGuiProgramFileName = QStringLiteral("Lorix");
const QString kGuiBaseName = QStringLiteral("Lorix");
const QString kBackendProgramFileName = QStringLiteral("LorixCLI");
const QString kBackendBaseName = QStringLiteral("LorixCLI");
// The blank at the end belongs to the value: what is appended follows it without a separator of
// its own.
const QString kUserAgentPrefix = QStringLiteral("ZORIVAN Lorix ");
const QString kDefaultDeviceNamePrefix = QStringLiteral("ZORIVAN ");
const QString kMakerFolderName = QStringLiteral("ZORIVAN");
const QString kProductFolderName = QStringLiteral("ZORIVAN Lorix");
const QString kWorkFolderName = QStringLiteral("ZORIVANLorix_tmp");
const QString kVersionLine = QStringLiteral("Version 3.5.1 ");

// This folder and the next are relative and end in a slash, so a file name is appended as it is.
// Opened without a base folder in front, they would resolve against the process's working
// directory.
const QString kLanguageFolder = QStringLiteral("../share/Lorix/lang/");
const QString kStyleFolder = QStringLiteral("../share/Lorix/css/");
const QString kLogFolderName = QStringLiteral("logs");
const QString kAbortFilePrefix = QStringLiteral("ud_");
const QString kAbortFileTail = QStringLiteral("_abort");
const QString kXmlSuffix = QStringLiteral(".xml");
const QString kAbortTemplateName = QStringLiteral("tpl_abort.xml");
const QString kPendingActionFileName = QStringLiteral("lorix-action.xml");
// The slash in front makes this an absolute path on the computer unless the device's root is put
// before it. The one at the end lets a file name follow directly, as in
// "/ZORIVAN/Contacts/lorixcontacts.txt".
const QString kDeviceRoutesFolder = QStringLiteral("/ZORIVAN/Routes/");
const QString kDeviceContactsFolder = QStringLiteral("/ZORIVAN/Contacts/");
const QString kDeviceContactsFileName = QStringLiteral("lorixcontacts.txt");
const QString kKmlFileFilter = QStringLiteral("*.kml");

const QString kBackendErrorPrefix = QStringLiteral("CB");
const QString kServerErrorPrefix = QStringLiteral("FS");
const QString kGuiErrorPrefix = QStringLiteral("CG");

// The ## joins the number to the constant's name and the # makes it text: LORIX_GUI_CODE(2001)
// defines CG2001 as "CG" + "2001". The semicolon is part of the macro, so its uses have none. A
// new code also needs its extern line in the header, and an entry in kGuiErrorCodes if it is to be
// listed; CG2031 is defined without being listed.
#define LORIX_GUI_CODE(n) const QString CG##n = kGuiErrorPrefix + QStringLiteral(#n);
LORIX_GUI_CODE(2001)
LORIX_GUI_CODE(2002)
LORIX_GUI_CODE(2003)
LORIX_GUI_CODE(2004)
LORIX_GUI_CODE(2005)
LORIX_GUI_CODE(2006)
LORIX_GUI_CODE(2007)
LORIX_GUI_CODE(2008)
LORIX_GUI_CODE(2009)
LORIX_GUI_CODE(2010)
LORIX_GUI_CODE(2011)
LORIX_GUI_CODE(2012)
LORIX_GUI_CODE(2013)
LORIX_GUI_CODE(2014)
LORIX_GUI_CODE(2015)
LORIX_GUI_CODE(2016)
LORIX_GUI_CODE(2017)
LORIX_GUI_CODE(2019)
LORIX_GUI_CODE(2020)
LORIX_GUI_CODE(2021)
LORIX_GUI_CODE(2022)
LORIX_GUI_CODE(2023)
LORIX_GUI_CODE(2025)
LORIX_GUI_CODE(2024)
LORIX_GUI_CODE(2026)
LORIX_GUI_CODE(2040)
LORIX_GUI_CODE(2031)
#undef LORIX_GUI_CODE
const QStringList kGuiErrorCodes = {CG2001, CG2002, CG2003, CG2004, CG2005, CG2006, CG2007, CG2008, CG2009,
                                    CG2010, CG2011, CG2012, CG2013, CG2014, CG2015, CG2016, CG2017, CG2019,
                                    CG2020, CG2021, CG2022, CG2023, CG2025, CG2024, CG2026, CG2040};
const QString CB1028 = kBackendErrorPrefix + QStringLiteral("1028");
// Spelled whole, as is CB1004: a change of kBackendErrorPrefix reaches CB1028 but not these two.
const QString CB1002 = QStringLiteral("CB1002");
const QString CB1004 = QStringLiteral("CB1004");
const QString FS201 = kServerErrorPrefix + QStringLiteral("201");
const QString FS203 = kServerErrorPrefix + QStringLiteral("203");
// Gives "1010" without the family prefix, whereas deviceClientEvent reports the same exit as
// "CB1010": the two texts do not compare equal.
const QString kBackendSuccessCode = QString::number(kSuccessExitCode);

// Result numbers are kept as bare text, "218" and not "FS218", so they never equal a prefixed code
// such as FS201.
const QString kResultOk = QStringLiteral("100");
const QString kResult103 = QStringLiteral("103");
const QString kResult218 = QStringLiteral("218");
const QString kResult221 = QStringLiteral("221");
const QString kResult251 = QStringLiteral("251");
const QString kRestoreNumberKey = QStringLiteral("RestoreNumber");
const QString kRestoreNumberValue = QStringLiteral("30");
const QString kDateKey = QStringLiteral("DATE");
const QString kProductUpgradeError = QStringLiteral("205");

const QString kNeededSpaceSoftwareStorage = QStringLiteral("neededSpaceSoftwareStorage");
const QString kNeededSpaceContentStorage = QStringLiteral("neededSpaceContentStorage");
const QString kAvailableSpaceSoftwareStorage = QStringLiteral("availableSpaceSoftwareStorage");
const QString kAvailableSpaceContentStorage = QStringLiteral("availableSpaceContentStorage");
const QString kAvailableSpacePostInstSoftwareStorage = QStringLiteral("availableSpacePostInstSoftwareStorage");
const QString kAvailableSpacePostInstContentStorage = QStringLiteral("availableSpacePostInstContentStorage");
const QString kPathKey = QStringLiteral("PATH");
const QString kDriveKey = QStringLiteral("DRIVE");
// FILE and fileName (kFileNameKey) are different keys, and BackendStatusRecord has a field for
// each. QString compares with case, so the spelling has to be exact.
const QString kFileKey = QStringLiteral("FILE");
const QStringList kStatusCauseKeys = latinNames(statusCause::all);
const QStringList kStatusCauseDetailKeys = latinNames(statusCause::details);
const QString kPathSizeKey = QStringLiteral("PATH_SIZE");
const QString kUnitKey = QStringLiteral("UNIT");
const QString kDownloadPackageId = QStringLiteral("downloadPackageID");
const QString kDownloadPackageSize = QStringLiteral("downloadPackageSize");
const QString kDownloadPackageOffset = QStringLiteral("downloadPackageOffset");
const QString kFileNameKey = QStringLiteral("fileName");
const QString kExecutionTime = QStringLiteral("executionTime");

// deviceClientEvent fills this key and kResultCode; inserting either again into its map replaces
// the value.
const QString kEventKey = QStringLiteral("eventKey");
const QString kResultCode = QStringLiteral("resultCode");
const QString kResultText = QStringLiteral("resultText");
const QString kDownloadPackageIdList = QStringLiteral("downloadPackageIDList");
const QString kEventDownloadPackage = QStringLiteral("DOWNLOAD_PACKAGE");
const QString kEventUpdateSoftware = QStringLiteral("UPDATE_SOFTWARE");
const QString kEventUpgradeDevice = QStringLiteral("UPGRADE_DEVICE");
const QString kEventDrf = QStringLiteral("DRF");
const QString kEventUpdateLorix = QStringLiteral("UPDATE_LORIX");
const QString kEventCreateBackup = QStringLiteral("CREATE_BACKUP");
const QString kEventRestoreBackup = QStringLiteral("RESTORE_BACKUP");
const QString kEventLorixGui = QStringLiteral("LORIX_GUI");
const QString kEventLorixServer = QStringLiteral("LORIX_SERVER");
const QString kEventUserFeedback = QStringLiteral("USER_FEEDBACK");
const QString kEventUf1000 = QStringLiteral("UF1000");

const QString kLineBreakPlaceholder = QStringLiteral("[BR]");
const QString kLineFeed = QStringLiteral("\n");
const QString kTwoLineFeeds = QStringLiteral("\n\n");
const QString kEmptyText;

const QString kGeneralDeviceName = QStringLiteral("GENERAL_DEVICE_NAME");
const QString kDrfDeviceName = QStringLiteral("DRF_DEVICE_NAME");
const QString kMySystemDeviceName = QStringLiteral("MYSYSTEM_DEVICE_NAME");
const QString kRegistrationDeviceName = QStringLiteral("REGISTRATION_DEVICE_NAME");
const QString kBackupRegistrationName = QStringLiteral("BACKUP_REGISTRATION_NAME");
const QString kRegistrationActive = QStringLiteral("ACTIVE");
const QString kRegistrationUpgraded = QStringLiteral("UPGRADED");
// A version kept as text: compared as plain strings, "7.10.0" would sort before "7.6.0", so
// ordering versions takes a comparison number by number.
const QString kDeviceSoftwareVersion = QStringLiteral("7.6.0");
const QString kDisableMultiStorage = QStringLiteral("DISABLE_MULTI_STORAGE");
const QString kDisableBackup = QStringLiteral("DISABLE_BACKUP");
const QString kDisableFlashFormat = QStringLiteral("DISABLE_FLASH_FORMAT");
const QString kDisableCardFormat = QStringLiteral("DISABLE_CARD_FORMAT");

const QString kCmdAddCustomer = QStringLiteral("addCustomer");
const QString kCmdAuthenticate = QStringLiteral("authenticate");
const QString kCmdCheckLatestMap = QStringLiteral("checkLatestMap");
const QString kCmdCheckMapVersion = QStringLiteral("checkMapVersion");
const QString kCmdGetClientInfo = QStringLiteral("getClientInfo");
const QString kCmdGetContentList = QStringLiteral("getContentList");
// The value's capitals differ from those of the constant's name ("URL", not "Url"); the value is
// what counts as the command.
const QString kCmdGetContentUrl = QStringLiteral("getContentURL");
const QString kCmdGetFtpUploadUrl = QStringLiteral("getFtpUploadURL");
const QString kCmdGetRegistrationList = QStringLiteral("getRegistrationList");
const QString kCmdGetSoftwareVersion = QStringLiteral("getSoftwareVersion");
const QString kCmdGetSoftwareVersion2 = QStringLiteral("getSoftwareVersion2");
const QString kCmdRegisterAdditionalContent = QStringLiteral("registerAdditionalContent");
const QString kCmdRegisterDevice = QStringLiteral("registerDevice");
const QString kCmdUpdateLatestMap = QStringLiteral("updateLatestMap");
const QString kCmdUpdateRegistration = QStringLiteral("updateRegistration");
const QString kCmdUpgradeProduct = QStringLiteral("upgradeProduct");
const QString kCmdResolveSite = QStringLiteral("resolveSite");
const QString kCmdGetDrfPackageForRegistration = QStringLiteral("getDRFPackageForRegistration");
const QString kCmdNotifyClientEvent = QStringLiteral("notifyClientEvent");
const QString kCmdGetDeviceInformation = QStringLiteral("getDeviceInformation");

// Each entry is one ASCII character, so a search for it in UTF-8 text cannot hit part of a longer
// character. Blank, hyphen and underscore are not listed.
const std::vector<std::string> kForbiddenNameCharacters = {
    "\\", "/", ":", "*", "?", "\"", "<", ">", "|", ".", ",", "`", "~", "!", "@",
    "#",  "$", "%", "^", "&", "(",  ")", "=", "+", "[", "]", "{", "}", ";", "'"};

// The codes are texts in a chosen order, not a numeric one: "21" comes second.
// kDefaultLanguageCode and kRightToLeftLanguageCode have to stay among them.
const std::vector<std::string> kLanguageCodes = {"1",  "21", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                 "9",  "10", "11", "12", "23", "24", "32", "33", "34",
                                                 "35", "36", "37", "61", "62", "63", "64", "65"};
const std::string kDefaultLanguageCode = "1";
// A QString, while the list above holds std::string: one of the two has to be converted before
// they are compared.
const QString kRightToLeftLanguageCode = QStringLiteral("65");

const QString kContactHomeSuffix = QStringLiteral(" - Home");
const QString kContactWorkSuffix = QStringLiteral(" - Work");
const QString kContactsLoginAddress = QStringLiteral("https://accounts.contacts.example/accounts/ClientLogin");
// A pattern, not a finished address: [EMAIL] has to be replaced before use.
const QString kContactsFeedAddress =
    QStringLiteral("https://contacts.example/m8/feeds/contacts/[EMAIL]/full?max-results=999999");
const QString kContactsAuthorisationHeader = QStringLiteral("GoogleLogin auth=[TOKEN]");
// [LOCATION] stands inside the query, so its replacement has to be percent-encoded: a bare "&" in
// a place name would end the address parameter early.
const QString kGeocodingAddress =
    QStringLiteral("http://maps.geocoding.example/maps/api/geocode/xml?address=[LOCATION]&sensor=false");

const QString kMakerWebSite = QStringLiteral("https://www.zorivan.example");
const QString kMakerFaqPage = QStringLiteral("https://www.zorivan.example/faq/2159");
const QString kHelpVideoAddress = QStringLiteral("https://www.zorivan.example/lorix/help-video");

} // namespace ZorivanLorix
