#include "cli/core/BackendLogger.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "cli/core/NativePaths.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"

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

BackendLogger::BackendLogger(const std::wstring& logPath) {
    if (logPath.empty())
        return;
    // Checked here rather than through the file object, which itself logs its failures: the logger
    // must not need itself while it is being made.
    const std::string native = nativePath(logPath);
    std::error_code ignored;
    if (native.empty() || !std::filesystem::is_regular_file(native, ignored))
        return;
    m_path = toUtf8(logPath);
    m_enabled = createLogFile() == 0;
}

BackendLogger::~BackendLogger() {
    m_document.Clear();
    m_path.clear();
    m_enabled = false;
}

int BackendLogger::createLogFile() {
    const std::wstring path = fromUtf8(m_path);
    if (loadXmlFile(m_document, path))
        return 0; // an earlier run's log is continued
    m_document.Clear();
    addUtf8Declaration(m_document);
    tinyxml2::XMLElement* root = m_document.NewElement(logRootName().c_str());
    m_document.InsertEndChild(root);
    char name[260];
    timestampElementName(name);
    tinyxml2::XMLElement* entry = m_document.NewElement(name);
    entry->InsertEndChild(m_document.NewText("Backend log file start!"));
    root->InsertEndChild(entry);
    return saveXmlFile(m_document, path) ? 0 : -1;
}

int BackendLogger::log(const std::wstring& message) {
    if (!m_enabled)
        return -1;
    if (tinyxml2::XMLElement* root = m_document.FirstChildElement()) {
        char name[260];
        timestampElementName(name);
        tinyxml2::XMLElement* entry = m_document.NewElement(name);
        entry->InsertEndChild(m_document.NewText(toUtf8(message).c_str()));
        root->InsertEndChild(entry);
    }
    // A failed save is not fatal: the entry stays in memory and reaches the file with the next save.
    saveXmlFile(m_document, fromUtf8(m_path));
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
