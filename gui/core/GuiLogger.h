#pragma once
// The process-wide GUI log: an XML file under the user's configuration folder, and the empty log file
// the back end fills (at the log's end a whole document, also when no back end ran). Only when the
// configuration asks for it. Entries are laid out where they are
// logged and written by a thread of the logger's own (GuiLogWriter), each once, at the file's end, so
// the file is a whole document after every entry and logging never waits on the disk.
// An entry's text and a file are bounded: a long text is cut with a note of what was left out, and a
// full file is continued in the next one. When the disk falls behind by GuiLogWriter::kQueueLimit
// bytes, entries are left out until it catches up, and the next entry written is preceded by their count.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/GuiLogWriter.h"
#include "gui/core/IGuiLogger.h"

namespace ZorivanLorix {

class ISettingsManager;
struct GeneralSettingsRecord;

class GuiLogger : public IGuiLogger {
    Q_OBJECT
public:
    // The one logger, created on first use unless one was registered.
    static boost::shared_ptr<IGuiLogger> instance();
    // Registers the logger instance hands out (a test's double); an empty pointer goes back to the
    // default on the next call.
    static void setInstance(const boost::shared_ptr<IGuiLogger>& logger);

    // Without a store, start takes the program's settings store (the registered one; without one the log
    // stays off). `hook` goes to the writer (tests).
    explicit GuiLogger(ISettingsManager* settings = nullptr,
                       GuiLogWriter::StepHook hook = GuiLogWriter::StepHook());
    // Finishes the log (within kEndWaitMs).
    ~GuiLogger() override;
    // The log's end: adds the end entry, then waits at most `timeoutMs` for the writer to write what it
    // was given. Nothing is logged after it; a second call does nothing.
    void finish(int timeoutMs);
    // The same for the process's log, when it is one of these, within kEndWaitMs: every way the program
    // ends (its main's return, a critical error) calls it.
    static void finishProcessLog();

    bool start() override;
    bool addEntry(const QString& text) override;
    bool isLogFileEnabled() override;
    QString getLogFilePath() override;
    bool isDetailedGuiLogging() override;
    // The GUI log's own file (the one entries go to now); empty while logging is off.
    QString guiLogFilePath() const;
    // Waits until every entry logged so far has been written (or its write tried); false when
    // `timeoutMs` ran out first.
    bool waitUntilWritten(int timeoutMs);
    // The same for the process's log, when it is one of these: before the program ends without its
    // orderly end, and for readers of the file in the same process.
    static bool waitForProcessLog(int timeoutMs);

    // The longest the end of the log waits for the disk (or LORIX_TIMEOUT_MS).
    static constexpr int kEndWaitMs = 5000;
    // The most starts with one stamp whose files get names of their own: the stamp's, then the stamp
    // with a counter after it (_2, _3, …).
    static constexpr int kMaxStartsPerStamp = 1000;

    // The longest entry text kept whole, in characters; a longer one is cut to it and a note follows.
    static constexpr int kEntryTextLimit = 16384;
    // A file that has grown past this many bytes gets no more entries: the log goes on in the next file.
    static constexpr int kFileLimit = 1024 * 1024;
    // The most of an outside payload (a server's answer, a reply) a log entry shows, in bytes.
    static constexpr int kPayloadLimit = 4096;
    // A payload for a log entry: its start as UTF-8 text and a note of how many bytes were left out.
    static QString payloadText(const QByteArray& payload);
    // The same, for a payload that is logged in base64.
    static QString base64PayloadText(const QByteArray& payload);

public Q_SLOTS:
    void AddStringToLog_slot(QString text) override;

private:
    // Chooses the run's file names in `folder` (which ends with "/") and makes the back end's file.
    bool claimFileNames(const QString& folder, const GeneralSettingsRecord& general, const QString& started,
                        const QString& suffix);
    // A new file of the log at m_guiLogPath whose first entry is `firstEntry`; false when the document
    // does not end with its root's closing tag (a root name that is no element name).
    bool beginFile(const QString& firstEntry);
    void appendEntry(const QString& text);
    void continueInNextFile();
    // The back end's file, still empty at the log's end, becomes a whole document.
    void completeBackendLog();

    ISettingsManager* m_settings;
    std::unique_ptr<GuiLogWriter> m_writer;
    // The current file's length up to its root's closing tag, and that tag.
    qsizetype m_size = 0;
    QByteArray m_closing;
    // Entries left out since the writer last had room.
    qint64 m_leftOut = 0;
    QString m_rootName;
    QString m_rootVersion;
    QString m_rootBuild;
    QString m_firstPath; // the first file's path; the continuations are numbered after it
    int m_files = 0;
    QString m_guiLogPath;
    QString m_backendLogPath;
    QString m_backendRootName; // the root of the back end's log: the back end's base name
    bool m_loggingOn = false;
    bool m_detailedGuiLogging = false;
    bool m_finished = false;
};

} // namespace ZorivanLorix
