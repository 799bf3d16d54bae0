#pragma once
// The process-wide GUI log: an XML file under the user's configuration folder, written whole after
// every entry, and the empty log file the back end fills. Only when the configuration asks for it.

#include <QDomDocument>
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
    // The GUI log's own file; empty while logging is off.
    QString guiLogFilePath() const;

public Q_SLOTS:
    void AddStringToLog_slot(QString text) override;

private:
    void writeDocument();

    ISettingsManager* m_settings;
    QDomDocument m_document;
    QString m_guiLogPath;
    QString m_backendLogPath;
    bool m_loggingOn = false;
    bool m_detailedGuiLogging = false;
};

} // namespace ZorivanLorix
