#pragma once
// The GUI's log, as every component sees it: take it with GuiLogger::instance and add entries.

#include <QObject>
#include <QString>

namespace ZorivanLorix {

class IGuiLogger : public QObject {
    Q_OBJECT
public:
    ~IGuiLogger() override = default;

    // Opens the log (once, after the settings store is ready); true when the log file was written.
    virtual bool start() = 0;
    // Appends one entry; false, doing nothing, while logging is off.
    virtual bool addEntry(const QString& text) = 0;
    virtual bool isLogFileEnabled() = 0;
    // The back end's log file, created empty by start; empty when there is none.
    virtual QString getLogFilePath() = 0;
    virtual bool isDetailedGuiLogging() = 0;

public Q_SLOTS:
    virtual void AddStringToLog_slot(QString text) = 0;
};

} // namespace ZorivanLorix
