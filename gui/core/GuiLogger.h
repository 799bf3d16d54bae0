#pragma once
// The process-wide GUI log: an XML file under the user's configuration folder, written whole after
// every entry, and the empty log file the back end fills. Only when the configuration asks for it.
// An entry's text and a file are bounded, so no entry costs more to write than the last one: a long
// text is cut with a note of what was left out, and a full file is continued in the next one.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/core/IGuiLogger.h"

namespace ZorivanLorix {

class ISettingsManager;

class GuiLogger : public IGuiLogger {
    Q_OBJECT
public:
    // The one logger, created on first use unless one was registered.
    static boost::shared_ptr<IGuiLogger> instance();
    // Registers the logger instance hands out (a test's double); an empty pointer goes back to the
    // default on the next call.
    static void setInstance(const boost::shared_ptr<IGuiLogger>& logger);

    // Without a store, start takes the program's settings store.
    explicit GuiLogger(ISettingsManager* settings = nullptr);
    ~GuiLogger() override;

    bool start() override;
    bool addEntry(const QString& text) override;
    bool isLogFileEnabled() override;
    QString getLogFilePath() override;
    bool isDetailedGuiLogging() override;
    // The GUI log's own file (the one written now); empty while logging is off.
    QString guiLogFilePath() const;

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
    // A new file of the log at m_guiLogPath whose first entry is `firstEntry`.
    void beginFile(const QString& firstEntry);
    void appendEntry(const QString& text);
    void continueInNextFile();
    void writeDocument();

    ISettingsManager* m_settings;
    // The file's text up to its root's end tag, and that end tag: an entry adds its own text only.
    QByteArray m_text;
    QByteArray m_closing;
    QString m_rootName;
    QString m_rootVersion;
    QString m_rootBuild;
    QString m_firstPath; // the first file's path; the continuations are numbered after it
    int m_files = 0;
    QString m_guiLogPath;
    QString m_backendLogPath;
    bool m_loggingOn = false;
    bool m_detailedGuiLogging = false;
};

} // namespace ZorivanLorix
