#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
boost::shared_ptr<IGuiLogger>& theLogger() {
    static boost::shared_ptr<IGuiLogger> logger;
    return logger;
}
} // namespace

boost::shared_ptr<IGuiLogger> GuiLogger::instance() {
    boost::shared_ptr<IGuiLogger>& logger = theLogger();
    if (!logger)
        logger.reset(new GuiLogger);
    return logger;
}

void GuiLogger::setInstance(const boost::shared_ptr<IGuiLogger>& logger) {
    theLogger() = logger;
}

bool GuiLogger::start() {
    return false;
}

bool GuiLogger::addEntry(const QString& text) {
    m_entries.append(text);
    return true;
}

bool GuiLogger::isLogFileEnabled() {
    return false;
}

QString GuiLogger::getLogFilePath() {
    return QString();
}

bool GuiLogger::isDetailedGuiLogging() {
    return false;
}

QStringList GuiLogger::entries() const {
    return m_entries;
}

void GuiLogger::AddStringToLog_slot(QString text) {
    addEntry(text);
}

} // namespace ZorivanLorix
