#pragma once
// The back end's XML log: on only when the GUI passed the path of an existing file. Every entry is one
// element named after the local time, written at once at the end of the file, which is a whole document
// after every entry (see AppendedXmlLog).

#include <memory>
#include <string>

#include "cli/core/AppendedXmlLog.h"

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
    std::wstring m_path;
    AppendedXmlLog m_file;
};

// Shorthand used everywhere: BackendLogger::instance().log(message).
inline int logLine(const std::wstring& message) {
    return BackendLogger::instance().log(message);
}

} // namespace ZorivanLorix
