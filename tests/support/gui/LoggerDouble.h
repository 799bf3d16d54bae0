#pragma once
// A GUI log for tests: keeps its entries and answers the detailed-logging question as told.
// Registered with GuiLogger::setInstance for the life of the object.

#include <QStringList>
#include <boost/shared_ptr.hpp>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

class LoggerDouble : public IGuiLogger {
public:
    bool detailed = false;
    QStringList entries;

    bool start() override { return false; }
    bool addEntry(const QString& text) override {
        entries.append(text);
        return true;
    }
    bool isLogFileEnabled() override { return false; }
    QString getLogFilePath() override { return QString(); }
    bool isDetailedGuiLogging() override { return detailed; }
    void AddStringToLog_slot(QString text) override { addEntry(text); }
};

// Registers a new LoggerDouble while it lives.
class RegisteredLogger {
public:
    explicit RegisteredLogger(bool detailed = false) : m_logger(new LoggerDouble) {
        m_logger->detailed = detailed;
        GuiLogger::setInstance(m_logger);
    }
    ~RegisteredLogger() { GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>()); }
    LoggerDouble* operator->() const { return m_logger.get(); }

private:
    boost::shared_ptr<LoggerDouble> m_logger;
};

} // namespace ZorivanLorix
