// The package commands: INSTALL_PACKAGE, CHECK_SIZE, INSTALL_LORIX (install reader), RESTORE_DEVICE,
// CHECK_SIZE_RESTORE_DEVICE (restore reader) and UNINSTALL_PACKAGE (uninstall reader), with the
// executors of all but INSTALL_LORIX (see ProgramCommands.cpp). The readers fill the record (packages,
// local paths, proxy values and the unzipped install descriptions); the queue keeps it and writes the
// pending-action file for the commands that change the device.

#include "cli/commands/PackageCommands.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/ResultCodes.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/DeviceRestoreJob.h"
#include "cli/install/InstallPackageJob.h"
#include "cli/install/InstallXml.h"
#include "cli/install/SpaceCheck.h"
#include "cli/install/UninstallPackageJob.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

// ---- Reading the parameters ----

namespace {

const wchar_t* const kContentError = L"Error on reading the content information!";
const wchar_t* const kDriveError = L"Error on reading the storage card drive letter tag!";
const wchar_t* const kSequenceError = L"Error on reading the package sequence tag!";
const wchar_t* const kCorruptedDescription = L"!!!MEMORY -> CORUPTED FILE!!!";
const wchar_t* const kDescriptionTooLarge = L"The installation information is too large to be read!";
const wchar_t* const kCardNeeded =
    L"To install this content to your ZORIVAN device, a SD-Card is needed. Please insert a SD-Card.";

// Reports the error and returns false, so a reader can report and leave in one return statement.
// The number and the exit code are separate values: 100 is the usual number, and 106 is passed for
// a corrupted description.
bool readError(const std::wstring& message, int exitCode, int number = 100) {
    StatusXml::instance().reportError(number, message, exitCode);
    return false;
}

// A null parent, a missing child and a child without text all give an empty string, so the readers
// need a single empty test for all three. GetText returns null for an element such as <url/>, and
// building a string from null is not allowed.
std::string childText8(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    const char* text = child ? child->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

std::wstring childText(const tinyxml2::XMLElement* parent, const char* name) {
    return fromUtf8(childText8(parent, name));
}

// Reads the digits at the start and ignores the rest: "12 MB" gives 12, while "true" or an empty
// text gives 0. Values beyond the 64-bit range are clamped to its limit by strtoll, not wrapped.
std::int64_t leadingNumber(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Without an httpProxy element the proxy fields of the record stay untouched. Within the element,
// a missing child is decoded from an empty text like an empty one.
void readProxy(tinyxml2::XMLElement* command, CommandRecord& record) {
    const tinyxml2::XMLElement* proxy = command->FirstChildElement("httpProxy");
    if (!proxy)
        return;
    record.proxyHost = decodeParameter(childText8(proxy, "proxyHost"));
    record.proxyPort = decodeParameter(childText8(proxy, "proxyPort"));
    record.proxyUser = decodeParameter(childText8(proxy, "proxyUser"));
    record.proxyPassword = decodeParameter(childText8(proxy, "proxyPassword"));
}

// The raw texts of one `content` element, before any check.
struct ContentTexts {
    // The sizes stay text at first so that a missing size can be told from "0"; as numbers both
    // would be 0.
    std::wstring fileSize;
    std::wstring fileSizeUncompressed;
    ContentDescription content;
};

// The caller names the element that goes into secondText: "sha1" for the install reader, "index"
// for the restore reader. The content's numeric sizes are not set here but after the checks.
void readContentTexts(const tinyxml2::XMLElement* element, const char* secondName, ContentTexts& texts) {
    texts.fileSize = childText(element, "fileSize");
    texts.fileSizeUncompressed = childText(element, "fileSizeUncompressed");
    texts.content.md5 = childText(element, "md5");
    texts.content.secondText = childText(element, secondName);
    texts.content.url = childText(element, "url");
    texts.content.name = childText(element, "name");
    texts.content.description = childText(element, "description");
    texts.content.installXML = childText(element, "installXML");
    texts.content.id = childText(element, "id");
}

// TooLarge is kept apart from Corrupted because the user gets a different message and exit code
// for it.
enum class Unpacked { Done, Corrupted, TooLarge };

// Base64 of a zip archive whose first entry is the description.
Unpacked unpackDescription(const std::wstring& encoded, std::string& description) {
    std::vector<unsigned char> bytes;
    int count = 0;
    base64Decode(toUtf8(encoded), bytes, count);
    // The sign is tested first, because a negative count cast to size_t would become a huge
    // number. A count beyond the buffer is refused as well, so the unzip below never gets a length
    // larger than the data.
    if (count <= 0 || static_cast<std::size_t>(count) > bytes.size())
        return Unpacked::Corrupted;
    std::uint32_t length = static_cast<std::uint32_t>(count);
    bool tooLarge = false;
    if (unzipFromMemory(bytes.data(), &length, description, &tooLarge) == 0)
        return Unpacked::Done;
    // The flag only matters after a failed unzip; a failure without it counts as corruption.
    return tooLarge ? Unpacked::TooLarge : Unpacked::Corrupted;
}

// A description over the readers' limit is refused for what it is, before any package is downloaded.
bool refuseTooLarge(const std::wstring& name) {
    logLine(L"The install description of " + name + L" is larger than " +
            fromUtf8(std::to_string(kMaxInMemoryEntryBytes)) + L" bytes.");
    return readError(kDescriptionTooLarge, exitCodeInstallDescriptionTooLarge);
}

// Lets go of a text's room as well (clearing keeps it).
void release(std::wstring& text) {
    // The empty temporary takes over the old buffer and frees it at the end of the statement.
    std::wstring().swap(text);
}

// The description's text as its wide form reads it is empty: the load fails without a report of its own.
bool emptyAsText(const std::string& description) {
    return validUtf8Length(description) == 0;
}

// A local package given as a path (plain, or base64 of UTF-8): the path of the existing file, or empty.
std::wstring existingLocalPackage(const std::wstring& url) {
    // The plain reading is tried first, so base64 is decoded only when no such file exists. For
    // example, "QzpcYS56aXA=" is normally no existing path, decodes to "C:\a.zip" and is returned
    // in that form if the file is there.
    if (!url.empty() && File_platformIndependent(url, false).exists())
        return url;
    std::vector<unsigned char> bytes;
    int count = 0;
    base64Decode(toUtf8(url), bytes, count);
    if (count <= 0 || static_cast<std::size_t>(count) > bytes.size())
        return std::wstring();
    // Only the first count bytes belong to the result; the buffer may be longer.
    std::wstring decoded = fromUtf8(std::string(bytes.begin(), bytes.begin() + count));
    if (!decoded.empty() && File_platformIndependent(decoded, false).exists())
        return decoded;
    return std::wstring();
}

} // namespace

// Reads attributes, drives and proxy first, then builds one entry per content element.
// INSTALL_LORIX sets neither of the two flags below, so it needs no drive and its descriptions are
// not unpacked. On failure the record may be half filled; readPackageCommand then drops it.
bool readInstallPackageCommand(tinyxml2::XMLElement* command, const std::wstring& name,
                               CommandRecord& record) {
    record.commandName = name;
    const bool installPackage = name == L"INSTALL_PACKAGE";
    const bool checkSize = name == L"CHECK_SIZE";

    const char* localInstall = command->Attribute("LocalInstall");
    // LocalInstall must be present for these commands, whereas the restore reader accepts its
    // absence.
    if (!localInstall)
        return readError(L"Error on reading the install location!", exitCodeInstallLocationUnreadable);
    // The attribute is a number: "1" means local, "0" means not, and a word such as "true" reads
    // as 0 and so as not local.
    record.localInstall = leadingNumber(localInstall) != 0;
    record.notRunMoveMap = attributeText(command, "NotRunMoveMap") == "true";
    // Exactly "true" and "TRUE" switch the check on; "True" does not. NotRunMoveMap above knows
    // the lower-case form only.
    const std::string checkHash = attributeText(command, "CheckHashFile");
    record.checkHashFile = checkHash == "true" || checkHash == "TRUE";

    record.storageCardDrive = decodeParameter(childText8(command, "StorageCardDriveLetter"));
    if (record.storageCardDrive.empty() && (installPackage || checkSize))
        return readError(kDriveError, exitCodeInstallDriveMissing);
    record.secondDrive = decodeParameter(childText8(command, "SecondDriveLetter"));
    readProxy(command, record);

    const tinyxml2::XMLElement* sequence = command->FirstChildElement("PackageSequence");
    if (!sequence)
        return readError(kSequenceError, exitCodeInstallSequenceMissing);

    std::vector<InstallPackageEntry> entries;
    for (const tinyxml2::XMLElement* element = sequence->FirstChildElement("content"); element;
         element = element->NextSiblingElement("content")) {
        InstallPackageEntry entry;
        ContentTexts texts;
        // A content element without fileSize is not read any further, so its texts all stay empty.
        // What follows depends on the command: INSTALL_PACKAGE fails, CHECK_SIZE skips the element
        // and INSTALL_LORIX keeps an entry with zero sizes.
        const bool hasSize = !childText(element, "fileSize").empty();
        if (hasSize) {
            readContentTexts(element, "sha1", texts);
            if (record.localInstall) {
                std::wstring local = existingLocalPackage(texts.content.url);
                if (local.empty())
                    return readError(L"Please insert a valid path for the zip!!!",
                                     exitCodeInstallZipPathInvalid);
                // The record gets the path that was found to exist, so a base64 url is replaced by
                // its decoded form.
                texts.content.url = local;
            }
            if (installPackage || checkSize) {
                std::string description;
                const Unpacked unpacked = unpackDescription(texts.content.installXML, description);
                // Tested before the general failure, which would otherwise report an oversized
                // description as a corrupted one.
                if (unpacked == Unpacked::TooLarge)
                    return refuseTooLarge(texts.content.name);
                if (unpacked != Unpacked::Done) {
                    logLine(texts.content.name);
                    logLine(L"Encoded install xml: " + texts.content.installXML);
                    return readError(kCorruptedDescription, exitCodeInstallDescriptionCorrupted, 106);
                }
                // The encoded description is long: the line is only put together for a log.
                const bool logging = BackendLogger::instance().enabled();
                if (logging)
                    logLine(texts.content.name + L": " + texts.content.installXML);
                // The records stand for the description from here on: neither its text nor its wide
                // form is kept beside them.
                release(texts.content.installXML);
                // Must be asked before the load, since load takes the text over by move and leaves
                // nothing reliable to measure.
                const bool emptyText = emptyAsText(description);
                // The parsed description is held by a shared pointer, so copies of the entry refer
                // to the same object and don't parse or copy it again.
                auto installXml = std::make_shared<InstallXml>();
                // With the log on, the text stays here for the line below until the records are made;
                // otherwise the reader lets it go once read.
                const int loaded =
                    logging ? installXml->loadKept(description) : installXml->load(std::move(description));
                if (loaded != 0) {
                    // Only the empty text is reported here, because that failure comes without a
                    // report. Other load failures just return false, so the status isn't reported
                    // twice.
                    if (emptyText)
                        return readError(kContentError, checkSize ? exitCodeCheckSizeContentUnreadable
                                                                  : exitCodeInstallContentUnreadable);
                    return false;
                }
                bool needsCard = false;
                installXml->needsStorageCard(needsCard);
                // The second drive stands for the card: a description that needs one is refused
                // when no SecondDriveLetter was given.
                if (needsCard && record.secondDrive.empty()) {
                    logLine(L"Install xml string: " + fromUtf8(description));
                    return readError(kCardNeeded, exitCodeInstallCardNeeded);
                }
                entry.installXml = installXml;
            }
        }
        // This looks at the texts, not the numbers, so a fileSizeUncompressed of "0" passes and a
        // missing one does not. The sha1, name, description and id are not required.
        if (installPackage && (texts.fileSize.empty() || texts.fileSizeUncompressed.empty() ||
                               texts.content.md5.empty() || texts.content.url.empty()))
            return readError(kContentError, exitCodeInstallContentUnreadable);
        if (checkSize && !hasSize)
            continue;
        // The numbers are written into the content before it is moved into the entry; afterwards
        // texts.content must not be read again.
        texts.content.fileSize = leadingNumber(toUtf8(texts.fileSize));
        texts.content.fileSizeUncompressed = leadingNumber(toUtf8(texts.fileSizeUncompressed));
        entry.content = std::move(texts.content);
        entries.push_back(std::move(entry));
    }
    // Set only when every content has passed, so a failure halfway leaves no partial package list.
    // A sequence without content elements gives an empty list and still succeeds.
    record.packages = std::move(entries);
    return true;
}

// Follows the install reader but is stricter: the drive is needed for both commands, each content
// must carry its sizes, and at least one content must exist. Descriptions are unpacked for
// RESTORE_DEVICE and CHECK_SIZE_RESTORE_DEVICE alike.
bool readRestoreDeviceCommand(tinyxml2::XMLElement* command, const std::wstring& name,
                              CommandRecord& record) {
    record.commandName = name;
    const bool restore = name == L"RESTORE_DEVICE";
    // Without the attribute the record keeps its initial value, and no error is raised.
    if (const char* localInstall = command->Attribute("LocalInstall"))
        record.localInstall = leadingNumber(localInstall) != 0;
    // Read as a number here, so "1" sets the flag while "true" or a missing attribute leaves it
    // off.
    record.windows7 = leadingNumber(attributeText(command, "windows7")) != 0;
    const std::string checkHash = attributeText(command, "CheckHashFile");
    record.checkHashFile = checkHash == "true" || checkHash == "TRUE";

    record.storageCardDrive = decodeParameter(childText8(command, "StorageCardDriveLetter"));
    if (record.storageCardDrive.empty())
        return readError(kDriveError, exitCodeRestoreDeviceDriveMissing);
    record.secondDrive = decodeParameter(childText8(command, "SecondDriveLetter"));
    readProxy(command, record);
    // The switch against formatting is an attribute of the drive element itself, so each storage
    // has its own. The one for the second storage is read only if a second drive was given.
    record.disableFormatStorageCard =
        attributeText(command->FirstChildElement("StorageCardDriveLetter"), "DisableFormat") == "true";
    if (!record.secondDrive.empty())
        record.disableFormatSecond =
            attributeText(command->FirstChildElement("SecondDriveLetter"), "DisableFormat") == "true";

    const tinyxml2::XMLElement* sequence = command->FirstChildElement("PackageSequence");
    if (!sequence)
        return readError(kSequenceError, exitCodeRestoreDeviceSequenceMissing);

    // The two commands differ in the exit code for unreadable content, chosen once here for both
    // places that report it.
    const int contentErrorCode =
        restore ? exitCodeRestoreDeviceContentUnreadable : exitCodeCheckRestoreContentUnreadable;
    std::vector<InstallPackageEntry> entries;
    for (const tinyxml2::XMLElement* element = sequence->FirstChildElement("content"); element;
         element = element->NextSiblingElement("content")) {
        InstallPackageEntry entry;
        ContentTexts texts;
        // An element without fileSize skips this block and then fails the completeness check
        // below, for the size check too; the install reader's CHECK_SIZE would skip it instead.
        if (!childText(element, "fileSize").empty()) {
            readContentTexts(element, "index", texts);
            std::string description;
            const Unpacked unpacked = unpackDescription(texts.content.installXML, description);
            if (unpacked == Unpacked::TooLarge)
                return refuseTooLarge(texts.content.name);
            if (unpacked != Unpacked::Done) {
                // The guard saves joining and converting these long texts while the log is off.
                if (BackendLogger::instance().enabled()) {
                    logLine(L"Encoded install xml: " + texts.content.installXML);
                    logLine(L"String after decoding and extracting: " + fromUtf8(description));
                }
                return readError(kCorruptedDescription, exitCodeRestoreDeviceDescriptionCorrupted, 106);
            }
            release(texts.content.installXML);
            // Measured before the move into load below, as the text is gone after it.
            const bool emptyText = emptyAsText(description);
            // A copy is kept only while logging, for the line about the missing card; otherwise
            // the description is not held twice.
            const std::string logged = BackendLogger::instance().enabled() ? description : std::string();
            auto installXml = std::make_shared<InstallXml>();
            if (installXml->load(std::move(description)) != 0) {
                if (emptyText)
                    return readError(kContentError, contentErrorCode);
                return false;
            }
            bool needsCard = false;
            installXml->needsStorageCard(needsCard);
            if (needsCard && record.secondDrive.empty()) {
                logLine(L"Install xml string: " + fromUtf8(logged));
                return readError(kCardNeeded, exitCodeRestoreDeviceCardNeeded);
            }
            entry.installXml = installXml;
        }
        // Both commands need the two sizes. The restore also needs md5, index and url, which the
        // size check can do without.
        bool complete = !texts.fileSize.empty() && !texts.fileSizeUncompressed.empty();
        if (restore)
            complete = complete && !texts.content.md5.empty() && !texts.content.secondText.empty() &&
                       !texts.content.url.empty();
        if (!complete)
            return readError(kContentError, contentErrorCode);
        texts.content.fileSize = leadingNumber(toUtf8(texts.fileSize));
        texts.content.fileSizeUncompressed = leadingNumber(toUtf8(texts.fileSizeUncompressed));
        entry.content = std::move(texts.content);
        entries.push_back(std::move(entry));
    }
    // An empty sequence is an error here, so a device is not formatted for a restore that has no
    // packages to install.
    if (entries.empty())
        return readError(L"Invalid installation information! Retry later or contact Customer Support!",
                         exitCodeRestoreDeviceInformationInvalid);
    record.packages = std::move(entries);
    return true;
}

// The name is not used, as this reader serves one command, but the parameter must stay so that the
// signature fits PackageReader.
bool readUninstallPackageCommand(tinyxml2::XMLElement* command, const std::wstring& /*name*/,
                                 CommandRecord& record) {
    record.commandName = L"UNINSTALL_PACKAGE";
    const tinyxml2::XMLElement* sequence = command->FirstChildElement("PackageSequence");
    if (!sequence)
        return readError(kSequenceError, exitCodeUninstallSequenceMissing);
    std::vector<UninstallPackageKey> keys;
    for (const tinyxml2::XMLElement* element = sequence->FirstChildElement("UninstallPackage"); element;
         element = element->NextSiblingElement("UninstallPackage")) {
        UninstallPackageKey key;
        key.company = childText(element, "CompanyName");
        key.product = childText(element, "ProductName");
        key.version = childText(element, "ProductVersion");
        // Product and version are required while the company may be empty. One incomplete key
        // refuses the whole command, so nothing is uninstalled from a list that is partly
        // unreadable.
        if (key.product.empty() || key.version.empty()) {
            logLine(L"Product name or product version empty!");
            return readError(L"Error on reading the uninstall package information!",
                             exitCodeUninstallInformationUnreadable);
        }
        keys.push_back(key);
    }
    record.uninstallPackages = keys;
    record.storageCardDrive = decodeParameter(childText8(command, "StorageCardDriveLetter"));
    if (record.storageCardDrive.empty())
        return readError(kDriveError, exitCodeUninstallDriveMissing);
    record.secondDrive = decodeParameter(childText8(command, "SecondDriveLetter"));
    return true;
}

namespace {

using PackageReader = bool (*)(tinyxml2::XMLElement*, const std::wstring&, CommandRecord&);

// Shared frame of the three readers: it takes the command name from the XML, lets the reader fill
// a local record and queues it only on success. A failed reader has already reported its error, or
// the load did, so false is simply passed on.
bool readPackageCommand(CommandQueue& queue, tinyxml2::XMLElement* command, PackageReader reader) {
    const std::wstring name = fromUtf8(attributeText(command, "CommandName"));
    CommandRecord record;
    if (!reader(command, name, record))
        return false;
    // The record is moved because it may hold many packages; it must not be used after this call.
    queue.appendRecord(std::move(record));
    return true;
}

} // namespace

// INSTALL_PACKAGE, CHECK_SIZE, INSTALL_LORIX
bool CommandQueue::readPackageParameters(tinyxml2::XMLElement* command) {
    return readPackageCommand(*this, command, readInstallPackageCommand);
}

// RESTORE_DEVICE, CHECK_SIZE_RESTORE_DEVICE
bool CommandQueue::readRestoreDeviceParameters(tinyxml2::XMLElement* command) {
    return readPackageCommand(*this, command, readRestoreDeviceCommand);
}

// UNINSTALL_PACKAGE
bool CommandQueue::readUninstallParameters(tinyxml2::XMLElement* command) {
    return readPackageCommand(*this, command, readUninstallPackageCommand);
}

// ---- Executors ----

// InstallPackageJob: init(record), then installPackages.
bool CommandQueue::executeInstallPackage(std::size_t index) {
    InstallPackageJob job;
    // The packages are touched only if init accepted the record; a non-zero result ends the
    // command here.
    if (job.init(record(index)) != 0)
        return false;
    return job.installPackages() == 0;
}

// The space check of the packages against both storages and the download folder.
bool CommandQueue::executeCheckSize(std::size_t index) {
    return runSpaceCheck(record(index));
}

// statPreparing 1057; per key UninstallPackageJob init(storageCardDrive, company, product, version,
// secondDrive), then run; statSuccess exitCodeSuccess after the last.
bool CommandQueue::executeUninstallPackage(std::size_t index) {
    const CommandRecord& parameters = record(index);
    StatusXml& status = StatusXml::instance();
    // Reported once before the first key, not per package.
    status.reportCode(statPreparing, exitCodePreparing);
    // One job for all keys: the packages before a failing one stay uninstalled.
    UninstallPackageJob job;
    for (const UninstallPackageKey& key : parameters.uninstallPackages) {
        // The same job is set up anew for each key, so init has to come before every run. The
        // second drive follows the version in the argument list, away from the storage card drive.
        if (job.init(parameters.storageCardDrive, key.company, key.product, key.version,
                     parameters.secondDrive) != 0)
            return false;
        if (job.run() != 0)
            return false;
    }
    // Reached only when all keys went through; a failing key returns earlier and this function
    // sends no success. An empty key list comes straight here.
    status.reportCode(statSuccess, exitCodeSuccess);
    return true;
}

// The job formats the device, which takes the pending-action file with it: it writes it again.
bool CommandQueue::executeRestoreDevice(std::size_t index) {
    DeviceRestoreJob job;
    if (job.init(record(index)) != 0)
        return false;
    // Has to come before run, because the job needs the content at hand once formatting has
    // removed the file from the device.
    job.setPendingActionContent(indicatorContent());
    return job.run() == 0;
}

bool CommandQueue::executeCheckSizeRestoreDevice(std::size_t index) {
    DeviceRestoreJob job;
    // Uses the same init as the restore but ends in checkSize instead of run, so no pending-action
    // content is handed over. The size check is skipped when init fails.
    return job.init(record(index)) == 0 && job.checkSize() == 0;
}

} // namespace ZorivanLorix
