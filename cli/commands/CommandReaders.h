#pragma once
// What the parameter readers share: the work-folder checks that run before every command, the read
// error report, the ways a parameter is taken out of a Command element, and the rules for parameters
// that name something on the device or in the backup folder.

#include <string>

#include <tinyxml2.h>

#include "cli/core/CommandRecord.h"
#include "cli/core/PathText.h"

namespace ZorivanLorix {

// Makes sure the work folder, the user temp root with its download folder and the backup root are
// usable; sets tempFolder, userTempRoot and backupFolder. For the move-folder commands a download
// folder that cannot be made and a write-protected backup root are passed over. False after a report.
bool checkWorkFolders(const std::wstring& userTempRoot, const std::wstring& backupRoot,
                      bool moveFolderCommand);

// Status 7, description 100, the text, exitCode, reported; always false so a reader can return it.
bool reportReadError(const std::wstring& text, int exitCode);
// "Error on reading the " + command name + " parameters!"
std::wstring commandParametersError(const std::wstring& commandName);

// ---- What every reader does first ----
// A record named after the element's CommandName.
CommandRecord newRecord(tinyxml2::XMLElement* command);
// The two drive parameters most commands carry (base64 StorageCardDriveLetter, SecondDriveLetter).
void readDrives(tinyxml2::XMLElement* command, CommandRecord& record);

// ---- Taking parameters out of a Command element ----
// The element's text at a path such as "/Command/BackupName", UTF-8 taken as it is; empty when missing.
std::wstring readTextParameter(tinyxml2::XMLElement* command, const char* path);
// The same, the text carried as base64 of UTF-8.
std::wstring readBase64Parameter(tinyxml2::XMLElement* command, const char* path);
// The raw text of an attribute of the element; empty when missing.
std::string attributeText(const tinyxml2::XMLElement* element, const char* name);
// True only when the attribute's text is exactly "true".
bool attributeIsTrue(const tinyxml2::XMLElement* element, const char* name);
// The attribute read as a decimal number (0 when it holds none); true when that number is not 0.
bool attributeIsNonZero(const tinyxml2::XMLElement* element, const char* name);
// True only when the text at the path is exactly "true".
bool textIsTrue(tinyxml2::XMLElement* command, const char* path);

// ---- Parameters that arrive from outside and name something below a folder of ours ----
// A folder below a device drive's root: no root, no drive, no ".." component, no control characters.
// The empty text passes (the reader's required check decides about it).
bool isRelativeDeviceFolder(const std::wstring& folder);

} // namespace ZorivanLorix
