#include "cli/core/BackendLogger.h"

#include <cstdio>
#include <ctime>

#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {
std::unique_ptr<BackendLogger>& loggerSlot() {
    static std::unique_ptr<BackendLogger> logger;
    return logger;
}

// The log's root is the program's base name: after the last separator, before the last ".".
std::string logRootName() {
    std::wstring name = programFileName;
    if (name.empty())
        name = exeFileName(L"/");
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name = name.substr(0, dot);
    if (name.empty())
        name = L"LorixCLI";
    return toUtf8(name);
}
} // namespace

BackendLogger& BackendLogger::instance(const std::wstring& logPath) {
    std::unique_ptr<BackendLogger>& logger = loggerSlot();
    if (!logger)
        logger.reset(new BackendLogger(logPath));
    return *logger;
}

void BackendLogger::resetForTests() {
    loggerSlot().reset();
}

BackendLogger::BackendLogger(const std::wstring& logPath) : m_path(logPath) {
    if (!m_path.empty())
        m_enabled = createLogFile() == 0;
}

BackendLogger::~BackendLogger() {
    m_path.clear();
    m_enabled = false;
}

int BackendLogger::createLogFile() {
    // Opened once for the whole run, through a link if the path is one (the user's own file), and judged
    // on the descriptor: anything but an existing regular file leaves logging off at once. The logger
    // opens it through the platform itself, not through the file objects, which log their own failures.
    if (platform::isWriteProtected(toUtf8(m_path)))
        return -1;
    const platform::OutsideFile file = platform::openUserFile(toDiskName(m_path), platform::OpenUse::Update);
    if (!file.ok())
        return -1;
    switch (m_file.open(file.fd, logRootName())) {
    case AppendedXmlLog::Opened::Continued:
        return 0; // an earlier run's log goes on
    case AppendedXmlLog::Opened::Started: {
        char name[260];
        timestampElementName(name);
        return m_file.append(name, "Backend log file start!") ? 0 : -1;
    }
    case AppendedXmlLog::Opened::Failed:
        break;
    }
    return -1;
}

int BackendLogger::log(const std::wstring& message) {
    if (!m_enabled)
        return -1;
    char name[260];
    timestampElementName(name);
    // A failed write is not fatal: the entry waits in memory and goes out with the next one written.
    m_file.append(name, toUtf8(message));
    return 0;
}

int BackendLogger::timestampElementName(char* buffer) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::snprintf(buffer, 260, "_%.2i_%.2i_%.2i__%.2i_%.2i_%.2i_", local.tm_year + 1900,
                         local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace ZorivanLorix
