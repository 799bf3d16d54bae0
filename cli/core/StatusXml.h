#pragma once
// The back end's one channel of news to the GUI: status number, numbered descriptions and named values,
// stored as one status document in the shared-memory segment (or the status file in file mode). Also
// reads the GUI's abort request file and answers whether the GUI still runs.

#include "cli/core/ResultCodes.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZorivanLorix {

enum StatusNumber : int {
    statInvalid = -1,
    statPreparing = 0,
    statDownloadInProgress = 1,
    statExtractInProgress = 2,
    statInstalllnProgress = 3,
    statBackupInProgress = 4,
    statRestoreInProgress = 5,
    statDeleteInProgress = 6,
    statErrorOccured = 7,
    statAbort = 8,
    statSuccess = 9,
    statNotEnoughSpace = 10,
    statFitsToTarget = 11,
    statMoveBackupFolderInProgress = 12,
    statConvertBackupInProgress = 13,
    statImportKmlInProgress = 14,
    statExportKmlInProgress = 15,
    statConnectionLost = 16,
    statHaskValidation = 17,
};

// One description of a report: a number from the GUI's message catalogue, or a text.
struct StatusDescription {
    StatusDescription(int number);
    StatusDescription(std::wstring text) : text(std::move(text)) {}
    StatusDescription(const wchar_t* text) : text(text) {}
    std::wstring text;
};

// Named values of a report (PATH, DRIVE, FILE, PATH_SIZE, ...).
using StatusValues = std::vector<std::pair<std::wstring, std::wstring>>;

// PATH and DRIVE of `path`; none for an empty path.
StatusValues placeValues(const std::wstring& path);

class StatusXml {
public:
    static StatusXml& instance();
    StatusXml();
    virtual ~StatusXml();
    virtual bool isGuiRunning();
    virtual void init();

    void setStatus(int status);
    int status() const { return m_status; }
    void addDescription(const std::wstring& text);
    void addDescriptionNumber(int number);
    void addDescriptionWithAttribute(const std::wstring& text, const std::wstring& attribute);
    // The first value given for a key stays until the next report.
    void setStatusValue(const std::wstring& key, const std::wstring& value);
    bool reportStatus();
    void checkAbortRequest();
    bool abortRequested() const { return m_abortRequested; }
    // From here on the system's requests to end the process (SIGTERM at the end of a desktop session,
    // SIGHUP, Ctrl+C's SIGINT) count as the GUI's abort request: the next check finds it, and the
    // operation stops at a step where it may, as for the abort file, instead of dying in the middle of a
    // write. A second such signal ends the process at once.
    static void takeEndSignalsAsAbort();
    // Whether such a signal came; the first time it is found, the log tells which.
    static bool endSignalled();
    static std::wstring statusName(int status);

    void setSerialNumber(std::uint32_t serial) { m_serialNumber = serial; }
    std::uint32_t serialNumber() const { return m_serialNumber; }
    void setStartTime(std::int64_t secondsSince1970) { m_startTime = secondsSince1970; }
    std::int64_t startTime() const { return m_startTime; }
    const std::wstring& name() const { return m_name; }
    std::wstring statusFilePath() const;
    std::wstring abortFilePath() const;

    // Every failure report goes through here: `status` (7 unless said otherwise), the descriptions in
    // order (each one given, empty texts too), exitCode and the named values, sent at once.
    bool reportFailure(const std::vector<StatusDescription>& descriptions, int exitCode,
                       const StatusValues& values = {}, int status = statErrorOccured);
    // The commonest failure: status 7, descriptions `number` and `text`, exitCode.
    bool reportError(int number, const std::wstring& text, int exitCode) {
        return reportFailure({number, text}, exitCode);
    }
    // Status, exitCode and report, nothing else.
    bool reportCode(int status, int exitCode);

    // File mode writes the status file at most once per kFileReportMilliseconds: a progress report made
    // sooner is kept and written by the next report, abort check or end that finds it due, and at the
    // latest when the process ends (here, or through endProcess). A timed report (every final status)
    // is written at once. Shared-memory mode writes every report at once.
    static constexpr std::uint32_t kFileReportMilliseconds = 100;
    // Writes a kept progress report now, due or not.
    void writeKeptReport();
    // Tests only: the millisecond clock of the rate above (nullptr: the system's tick count).
    static void setFileReportClockForTests(std::uint32_t (*clock)());

    // Tests only: a fresh object for the next `instance`.
    static void resetForTests();

private:
    void clear();
    bool storeInFile(const std::string& text);
    // Whether something stands under the abort request file's name: one look, in its folder.
    bool abortFileStands();
    std::wstring m_name;
    int m_status = statInvalid;
    int m_lastLoggedStatus = statInvalid;
    std::vector<std::pair<std::wstring, std::wstring>> m_descriptions; // text, attribute
    std::map<std::wstring, std::wstring> m_values;
    bool m_abortRequested = false;
    // Where the abort request file was last found to lie, for the temp folder and the name it was worked
    // out for: copies look for it after every chunk, in its folder (held open, -1 when it could not be)
    // under its last name.
    std::string m_abortTempSeen;
    std::wstring m_abortNameSeen;
    std::string m_abortNativeSeen;
    std::string m_abortLeafSeen;
    int m_abortFolderSeen = -1;
    std::uint32_t m_abortPathSeenAt = 0;
    std::uint32_t m_serialNumber = 0;
    std::int64_t m_startTime = 0;
    // File mode: the progress report kept for later (empty: none), and when the file was last written.
    std::string m_keptReport;
    bool m_fileWritten = false;
    std::uint32_t m_fileWrittenAt = 0;
};

} // namespace ZorivanLorix
