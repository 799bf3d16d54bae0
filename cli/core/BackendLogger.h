#pragma once
// The back end's XML log: on only when the GUI passed the path of an existing file. Every entry is one
// element named after the local time; the whole file is saved after every entry.

#include <memory>
#include <string>
#include <tinyxml2.h>

namespace ZorivanLorix {

class BackendLogger {
public:
    // The first call creates the logger with this path; later calls ignore their argument.
    static BackendLogger& instance(const std::wstring& logPath = std::wstring());
    explicit BackendLogger(const std::wstring& logPath);
    virtual ~BackendLogger();

    int log(const std::wstring& message); // -1 when logging is off, else 0
    bool enabled() const { return m_enabled; }
    static int timestampElementName(char* buffer /* 260 */);

    // Tests only: forget the process's logger.
    static void resetForTests();

private:
    int createLogFile();
    bool m_enabled = false;
    std::string m_path;
    tinyxml2::XMLDocument m_document;
};

// Shorthand used everywhere: BackendLogger::instance().log(message).
inline int logLine(const std::wstring& message) { return BackendLogger::instance().log(message); }

} // namespace ZorivanLorix
