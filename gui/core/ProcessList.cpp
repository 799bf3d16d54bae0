#include "gui/core/ProcessList.h"

#include <QString>

#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {
bool sameName(const std::string& processName, const std::wstring& name) {
    return QString::fromStdString(processName).compare(QString::fromStdWString(name), Qt::CaseInsensitive) == 0;
}
} // namespace

int countProcessesByName(const std::wstring& name, const std::string& procRoot) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::readableProcesses(processes, procRoot))
        return -1;
    int count = 0;
    for (const platform::ProcessEntry& process : processes) {
        if (sameName(process.name, name))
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
