#include "gui/core/ProcessList.h"

#include <QString>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

const char kScopeVariable[] = "LORIX_SEGMENT_SCOPE";

bool sameName(const std::string& processName, const std::wstring& name) {
    return QString::fromStdString(processName).compare(QString::fromStdWString(name), Qt::CaseInsensitive) == 0;
}

// A scope as the shared segments take it (letters, digits and "_", at most 32); anything else is no
// scope, so programs that share a segment also count as copies of each other.
std::string usableScope(const std::string& scope) {
    if (scope.empty() || scope.size() > 32)
        return std::string();
    for (const char c : scope) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return std::string();
    }
    return scope;
}

std::string ownScope() {
    const char* scope = std::getenv(kScopeVariable);
    return usableScope(scope ? scope : "");
}

// The effective user from the "Uid:" line of a process's status (real, effective, saved, file system).
std::optional<unsigned> effectiveUserOf(const std::string& processFolder) {
    std::ifstream status(processFolder + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 4, "Uid:") != 0)
            continue;
        std::istringstream fields(line.substr(4));
        unsigned real = 0;
        unsigned effective = 0;
        if (fields >> real >> effective)
            return effective;
        return std::nullopt;
    }
    return std::nullopt;
}

// The scope in a process's environment; nothing when the environment cannot be read (it is readable
// only for the process's own user).
std::optional<std::string> scopeOf(const std::string& processFolder) {
    std::ifstream file(processFolder + "/environ", std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    const std::string prefix = std::string(kScopeVariable) + "=";
    std::size_t start = 0;
    std::string scope;
    while (start < environment.size()) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(start, prefix.size(), prefix) == 0)
            scope = environment.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 1;
    }
    return usableScope(scope);
}

// Another user's copy, or one of another test run, is not a second copy of this one.
bool isOwnCopy(const platform::ProcessEntry& process, const std::string& procRoot, const std::string& scope) {
    if (process.id <= 0)
        return true; // the simulation's processes belong to the machine the test simulates
    const std::string folder = procRoot + "/" + std::to_string(process.id);
    const std::optional<unsigned> user = effectiveUserOf(folder);
    if (!user || *user != platform::userId())
        return false;
    const std::optional<std::string> processScope = scopeOf(folder);
    return processScope && *processScope == scope;
}

} // namespace

int countProcessesByName(const std::wstring& name, const std::string& procRoot) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::readableProcesses(processes, procRoot))
        return -1;
    const std::string scope = ownScope();
    int count = 0;
    for (const platform::ProcessEntry& process : processes) {
        if (sameName(process.name, name) && isOwnCopy(process, procRoot, scope))
            ++count;
    }
    return count;
}

int terminateProcess(const std::wstring& name, qint64 processId) {
    std::vector<platform::ProcessEntry> processes;
    platform::readableProcesses(processes);
    for (const platform::ProcessEntry& process : processes) {
        // The id is looked up again right before the kill, so an id that meanwhile went to another
        // program is never ended.
        if (process.id > 0 && process.id == processId && sameName(process.name, name))
            return platform::killProcess(process.id) ? 1 : 0;
    }
    return 0;
}

} // namespace ZorivanLorix
