#pragma once
// The process-wide GUI log. For now it keeps its entries in memory; the log file comes with the
// settings store, which knows where it goes.

#include <QStringList>
#include <boost/shared_ptr.hpp>

#include "gui/core/IGuiLogger.h"

namespace ZorivanLorix {

class GuiLogger : public IGuiLogger {
    Q_OBJECT
public:
    // The one logger, created on first use unless one was registered.
    static boost::shared_ptr<IGuiLogger> instance();
    // Registers the logger instance hands out (a test's double); an empty pointer goes back to the
    // default on the next call.
    static void setInstance(const boost::shared_ptr<IGuiLogger>& logger);

    bool start() override;
    bool addEntry(const QString& text) override;
    bool isLogFileEnabled() override;
    QString getLogFilePath() override;
    bool isDetailedGuiLogging() override;

    // The entries added so far, oldest first.
    QStringList entries() const;

public Q_SLOTS:
    void AddStringToLog_slot(QString text) override;

private:
    QStringList m_entries;
};

} // namespace ZorivanLorix
