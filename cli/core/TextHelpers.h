#pragma once
// Text, number and system helpers every part of the back end uses. Wide texts are std::wstring; UTF-8
// is std::string. None of these throw: each failure has an empty, zero or false result.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

// ---- Base64 and UTF-8 ----
// Decodes until the first character outside the alphabet or after a group ending in "="; a group cut
// short by the end writes nothing. `out` receives the bytes, `count` their number.
int base64Decode(const std::string& text, std::vector<unsigned char>& out, int& count);
std::string base64Encode(const unsigned char* bytes, std::size_t length);
std::string base64Encode(const std::string& bytes);
std::string toUtf8(const std::wstring& text);
std::string toUtf8Chars(const wchar_t* text);
// Converts up to the first invalid UTF-8 sequence; the rest is dropped.
std::wstring fromUtf8(const std::string& text);
std::wstring fromUtf8Chars(const char* text);
// A command parameter carried as base64 of UTF-8; empty stays empty.
std::wstring decodeParameter(const std::string& base64Text);

// ---- Numbers ----
int parseInt(const std::wstring& text);
int parseNarrowInt(const std::string& text);
std::int64_t parseInt64(const std::wstring& text);
std::int64_t parseNarrowInt64(const std::string& text);
std::wstring formatInt(int value);
std::wstring formatIntDecimal(int value);
std::wstring formatInt64(std::int64_t value);
std::wstring formatDouble(double value);
std::wstring formatDecimal2(double bytes); // mebibytes with two decimals

// ---- Text ----
std::wstring trimQuotes(const std::wstring& text);
void trimWhitespace(std::wstring& text);
// Appends the fields between separators (each trimmed) and returns their number.
int splitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& parts);
// Every "/" becomes "\".
void toBackslashes(std::wstring& text);
// The text with every "\" made "/".
std::wstring forwardSlashes(std::wstring text);
std::wstring toUpperAscii(const std::wstring& text);

// ---- System ----
std::wstring createGuidString();
std::wstring systemErrorText(int code);
std::wstring lastErrorText();
std::wstring environmentVariable(const std::wstring& name);
std::wstring moduleFileName();
std::wstring exeFileName(const std::wstring& separator);
// The installer's values: "Company", "Product", "Version" (empty when missing).
std::wstring readRegistryString(const std::wstring& valueName);
bool isProcessRunning(const std::wstring& programFileName);
// File-system name of a drive root such as "E:\"; empty when unknown.
std::wstring volumeFileSystemName(const std::wstring& root);
// Runs a program without a shell (argument vector) and returns what it wrote to standard output.
std::string runAndCapture(const std::vector<std::string>& argv);

// ---- Process-wide values ----
extern std::string workFolderName;   // the segment name, or "ZORIVANLorix_tmp" in file mode
extern bool useSharedMemory;         // false in file mode
extern std::wstring programFileName; // argv[0] after its last separator
std::wstring userTempRoot();
void setUserTempRoot(const std::wstring& path);
std::wstring tempFolder();
void setTempFolder(const std::wstring& path);
std::wstring backupFolder();
void setBackupFolder(const std::wstring& path);
// temp folder, "\", a new GUID: the name of a temporary working copy.
std::wstring uniqueTempFilePath();
// The system temp folder (%TMP%), native.
std::wstring systemTempFolder();
// %TMP%/<workFolderName>: status, answer and abort files.
std::wstring workFolderPath();

// ---- Paths ----
// Native form of a drive or PC path (letter to mount folder, "\" to "/"); empty when it does not resolve.
std::string nativePath(const std::wstring& path);
// The same for an operation on what already exists (look at, open, read, delete): a drive found present a
// moment ago counts as present without another look (see the platform layer).
std::string nativePathOfExisting(const std::wstring& path);
// The same for an operation on the entry itself (remove it, look at it): a final symbolic link is the
// link, wherever it leads.
std::string nativeEntryPath(const std::wstring& path);
// False when a native path exists but is a symbolic link or belongs to another user: work folders and
// the named files in them are shared with the GUI through a public temp folder and must not be
// redirected by anyone else. A missing path is fine.
bool isTrustedWorkPath(const std::string& native);

} // namespace ZorivanLorix
