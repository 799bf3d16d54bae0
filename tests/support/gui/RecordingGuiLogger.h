#pragma once
// The GUI log of the tests: keeps every entry in memory from the first one on (the settings store
// writes its failure lines before the real log has started) and answers the detailed-logging question
// as the test sets it, which decides whether the action and page logs are written. Or the program's own
// log with a test's hook on its entries.

#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <functional>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

class RecordingGuiLogger : public IGuiLogger {
public:
    bool start() override { return true; }
    bool addEntry(const QString& text) override {
        entries.append(text);
        if (onEntry)
            onEntry(text);
        return true;
    }
    bool isLogFileEnabled() override { return true; }
    QString getLogFilePath() override { return QString(); }
    bool isDetailedGuiLogging() override { return detailed; }
    void AddStringToLog_slot(QString text) override { addEntry(text); }

    QStringList entries;
    bool detailed = false;
    // Called with each entry as it is written: a test acts at a step the program logs.
    std::function<void(const QString&)> onEntry;
};

// Registers a recording logger for the scope of a test.
class RecordingLogScope {
public:
    explicit RecordingLogScope(bool detailed = false) : m_logger(new RecordingGuiLogger) {
        m_logger->detailed = detailed;
        GuiLogger::setInstance(m_logger);
    }
    ~RecordingLogScope() { GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>()); }
    RecordingGuiLogger& log() { return *m_logger; }
    QStringList entries() const { return m_logger->entries; }
    // How many entries begin with `start`.
    int countStartingWith(const QString& start) const {
        int count = 0;
        for (const QString& entry : m_logger->entries)
            count += entry.startsWith(start) ? 1 : 0;
        return count;
    }

private:
    boost::shared_ptr<RecordingGuiLogger> m_logger;
};

// The program's own log, watched: every entry is written as the program writes it (its file, the back
// end's log beside it), and a test acts at a step the program logs without changing what the program does.
class WatchedGuiLogger : public GuiLogger {
public:
    bool addEntry(const QString& text) override {
        const bool written = GuiLogger::addEntry(text);
        if (onEntry)
            onEntry(text);
        return written;
    }

    std::function<void(const QString&)> onEntry;
};

// Registers a watched log for the scope of a test. Its hook ends with the scope: a part of the program that
// keeps the logger it was given must not act on a later test's behalf.
class WatchedLogScope {
public:
    WatchedLogScope() : m_logger(new WatchedGuiLogger) { GuiLogger::setInstance(m_logger); }
    ~WatchedLogScope() {
        m_logger->onEntry = nullptr;
        GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>());
    }
    WatchedGuiLogger& log() { return *m_logger; }

private:
    boost::shared_ptr<WatchedGuiLogger> m_logger;
};

} // namespace ZorivanLorix
