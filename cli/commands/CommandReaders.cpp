/*
 * Turns the parts of a Command element into typed values for the parameter readers, and prepares
 * the folders that a run works in. Parameter text is fetched by path with queryXmlText and then
 * converted, either straight from UTF-8 or through base64; attributes are read from the element
 * itself. The folder check goes from the work folder to the user temp root, its download folder
 * and the backup root, and stops with one status report at the first failure it does not pass
 * over. It publishes the temp and backup locations as shared settings along the way, so a late
 * failure leaves the earlier ones set.
 */
#include "cli/commands/CommandReaders.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/ResultCodes.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// ---------------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------------

bool reportReadError(const std::wstring& text, int exitCode) {
    StatusXml::instance().reportError(100, text, exitCode);
    return false;
}

std::wstring commandParametersError(const std::wstring& commandName) {
    return L"Error on reading the " + commandName + L" parameters!";
}

std::wstring readTextParameter(tinyxml2::XMLElement* command, const char* path) {
    std::string text;
    queryXmlText(command, path, text);
    return fromUtf8(text);
}

std::wstring readBase64Parameter(tinyxml2::XMLElement* command, const char* path) {
    std::string text;
    queryXmlText(command, path, text);
    return decodeParameter(text);
}

std::string attributeText(const tinyxml2::XMLElement* element, const char* name) {
    if (element == nullptr)
        return std::string();
    // Attribute() gives null for a missing attribute, and building a std::string from null is
    // undefined, hence the test before the copy.
    const char* value = element->Attribute(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool attributeIsTrue(const tinyxml2::XMLElement* element, const char* name) {
    return attributeText(element, name) == "true";
}

bool attributeIsNonZero(const tinyxml2::XMLElement* element, const char* name) {
    // Here "1" and "-1" count as true, while "0", a missing attribute and the word "true" (no
    // number, so 0) count as false. The flag is therefore not interchangeable with one read by
    // attributeIsTrue.
    return parseNarrowInt(attributeText(element, name)) != 0;
}

bool textIsTrue(tinyxml2::XMLElement* command, const char* path) {
    std::string text;
    queryXmlText(command, path, text);
    return text == "true";
}

bool isRelativeDeviceFolder(const std::wstring& folder) {
    return folder.empty() || isConfinedDeviceFolder(folder);
}

// ---------------------------------------------------------------------------------------------------
// Work folders
// ---------------------------------------------------------------------------------------------------

namespace {

// A work folder holds what this user's runs exchange with the GUI, so it must be this user's own real
// folder: it is made private, and one that is a symbolic link or belongs to someone else is refused
// rather than followed.
bool preparePrivateFolder(const std::wstring& path) {
    const std::string native = nativePath(path);
    if (native.empty())
        return false;
    struct stat info {};
    // lstat describes a link itself where stat would describe its target; with stat the link test
    // at the end could never match.
    if (::lstat(native.c_str(), &info) != 0) {
        // Only a path that does not exist yet is created. Another error, such as a parent that may
        // not be searched, says nothing about what is there, so the folder is refused.
        if (errno != ENOENT)
            return false;
        // Trailing slashes go first, or the cut would return the folder itself: "/tmp/a/b/"
        // becomes "/tmp/a/b" and its parent "/tmp/a". For "/a" the parent is "/", and a bare "a"
        // has none to create.
        std::string parent = native;
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        const std::size_t cut = parent.find_last_of('/');
        parent =
            cut == std::string::npos ? std::string() : (cut == 0 ? std::string("/") : parent.substr(0, cut));
        if (!parent.empty()) {
            Directory_new parentFolder(fromUtf8(parent), false);
            if (!parentFolder.create())
                return false;
        }
        if (platform::isWriteProtected(native))
            return false;
        // Mode 0700 gives access to the owner alone. EEXIST is tolerated because another process
        // may have made the folder since the lstat above; whatever now stands there still has to
        // pass the type and owner test below.
        if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        // The first lstat failed and filled in nothing, so info must be read again; left zeroed,
        // it would not count as a directory and a newly made folder would be refused.
        if (::lstat(native.c_str(), &info) != 0)
            return false;
    }
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        logLine(L"Work folder refused (not a private folder of this user): " + path);
        return false;
    }
    return true;
}

} // namespace

bool checkWorkFolders(const std::wstring& userTempRootPath, const std::wstring& backupRoot,
                      bool moveFolderCommand) {
    // The work name also names folders; a name that could climb out of them is no name for a folder.
    const std::wstring workName = fromUtf8(workFolderName);
    // The name is tested first, so an unsuitable one creates nothing. A failure here also ends the
    // move-folder commands.
    if (!isSingleName(workName) || !preparePrivateFolder(workFolderPath())) {
        StatusXml::instance().reportError(
            100, L"The Zorivan temp folder inside windows folder couldn't be created!",
            exitCodeWorkFolderInSystemFolderNotCreated);
        return false;
    }

    // Unlike the work folder, the user temp root is never created here; it has to exist already.
    if (userTempRootPath.empty() || !Directory_new(userTempRootPath, false).exists()) {
        StatusXml::instance().reportFailure(
            {119, L"The user default temp folder does not exist!"}, exitCodeUserTempFolderMissing,
            {{pathKey, userTempRootPath}, {driveKey, driveOfPath(userTempRootPath)}});
        return false;
    }

    const std::wstring downloadFolder = userTempRootPath + slash + workName;
    // The preparation stands left of the && so that it is also attempted for a move-folder
    // command; only its failure is ignored there, and the path is still set as the temp folder
    // below.
    if (!preparePrivateFolder(downloadFolder) && !moveFolderCommand) {
        StatusXml::instance().reportFailure(
            {100, L"The Zorivan temp folder inside user temp folder coudn't be created!"},
            exitCodeWorkFolderInUserTempNotCreated,
            {{pathKey, userTempRootPath}, {driveKey, driveOfPath(userTempRootPath)}});
        return false;
    }
    setTempFolder(downloadFolder);
    setUserTempRoot(userTempRootPath);

    if (backupRoot.empty() || !Directory_new(backupRoot, false).exists()) {
        StatusXml::instance().reportFailure({120, L"The backup folder path does not exist!"},
                                            exitCodeBackupRootMissing,
                                            {{pathKey, backupRoot}, {driveKey, driveOfPath(backupRoot)}});
        return false;
    }

    // Write access is found out by really creating a folder below the backup root. As above, the
    // attempt is made for every command, and a move-folder command merely ignores the result.
    Directory_new writeTest(backupRoot + slash + writeTestName, false);
    if (!writeTest.create() && !moveFolderCommand) {
        StatusXml::instance().reportFailure({100, L"The folder for the new backup is write protected!"},
                                            exitCodeBackupRootWriteProtected,
                                            {{pathKey, backupRoot}, {driveKey, driveOfPath(backupRoot)}});
        return false;
    }
    writeTest.remove();

    setBackupFolder(backupRoot);
    // Paths read from backup descriptions and archives are joined below these folders: a link there
    // must not lead a job out of them.
    for (const std::wstring& root : {workFolderPath(), downloadFolder, backupRoot})
        platform::confinePathsBelow(toUtf8(root));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// What every reader does first
// ---------------------------------------------------------------------------------------------------

CommandRecord newRecord(tinyxml2::XMLElement* command) {
    CommandRecord record;
    // CommandQueue::executeCommand looks up the executor by this name, so it has to stay exactly
    // as the document spells it.
    record.commandName = fromUtf8(attributeText(command, "CommandName"));
    return record;
}

void readDrives(tinyxml2::XMLElement* command, CommandRecord& record) {
    // Nothing is validated or reported here: a missing drive just stays empty and the caller
    // decides. CommandQueue::lockDevice relies on that when it reads the drives into a throwaway
    // record before the command's own reader runs.
    record.storageCardDrive = readBase64Parameter(command, "/Command/StorageCardDriveLetter");
    record.secondDrive = readBase64Parameter(command, "/Command/SecondDriveLetter");
}

} // namespace ZorivanLorix
