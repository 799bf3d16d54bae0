#pragma once
// What the back end asks of the system (through the platform layer): identifiers, error texts, the
// environment, the program's own file, installer values, processes, volumes and programs it runs.

#include <string>
#include <vector>

namespace ZorivanLorix {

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

} // namespace ZorivanLorix
