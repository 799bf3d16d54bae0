#pragma once
// A simulated device for the tests of this folder: drives E (internal memory), F (storage card) and G
// (a write-protected storage), each a temp folder, a temp folder for working copies, a back-end log and
// file-mode status reports. Set up once per test program, before the first platform call.

#include <cstdint>
#include <string>

namespace devtest {

// Native folder of a drive letter; every test starts with all drives empty (see clearDrives).
std::string driveFolder(char letter);
void clearDrives();
// Native folder of the back end's temp folder (working copies).
std::string tempFolder();

// Native file helpers (the tests prepare and inspect the device without going through the back end).
void writeFile(const std::string& nativePath, const std::string& bytes);
std::string readFile(const std::string& nativePath);
bool fileExists(const std::string& nativePath);
void makeFolder(const std::string& nativePath);
// Names of the entries of a native folder, sorted.
std::string listFolder(const std::string& nativePath);

// A fixture file of tests/cli/device/data.
std::string fixture(const std::string& name);

// Everything logged since the last call.
std::string takeLog();
// Points the back end's log at this program's log again, empty: other fixtures of a test program switch
// it off or point it elsewhere, so a test that reads it starts it first.
void restartLog();
// The last status document reported in file mode.
std::string lastStatusDocument();

// The uppercase MD5 of bytes, computed here.
std::string md5Hex(const std::string& bytes);

} // namespace devtest
