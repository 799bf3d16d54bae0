#include "gui/core/GuiLogger.h"

#include <QDate>
#include <QDomElement>
#include <QFile>
#include <QMetaObject>
#include <QSaveFile>
#include <QTime>

#include "gui/core/Constants.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/SettingsFolders.h"
#include "gui/core/SettingsManager.h"

namespace ZorivanLorix {

namespace {
boost::shared_ptr<IGuiLogger>& theLogger() {
    static boost::shared_ptr<IGuiLogger> logger;
    return logger;
}

// _yyyy_MM_dd_HH_mm_ss of now: the file names' stamp and every entry's element name.
QString stamp() {
    return QLatin1Char('_') +
           QDate::currentDate().toString(Qt::ISODate).replace(QLatin1Char('-'), QLatin1Char('_')) +
           QLatin1Char('_') +
           QTime::currentTime().toString(Qt::TextDate).replace(QLatin1Char(':'), QLatin1Char('_'));
}

QString workFolderName() {
    const IUserInteractionManager* manager = IUserInteractionManager::registered();
    return manager ? manager->getWorkFolderName() : kWorkFolderName;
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

GuiLogger::GuiLogger(ISettingsManager* settings) : m_settings(settings) {}

GuiLogger::~GuiLogger() {
    addEntry(QStringLiteral("Log file end!"));
    m_guiLogPath.clear();
    m_backendLogPath.clear();
    m_loggingOn = false;
    m_detailedGuiLogging = false;
}

bool GuiLogger::start() {
    ISettingsManager* settings = m_settings ? m_settings : SettingsManager::instance();
    const GeneralSettingsRecord general = settings->getGeneralSettings();
    m_detailedGuiLogging = general.detailedGuiLogging;
    if (!general.logFile && !general.detailedGuiLogging) {
        m_loggingOn = false;
        m_guiLogPath.clear();
        return false;
    }

    QString folder = settings->getPathSettings().userSettingsPath;
    folder = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1) + kLogFolderName;
    if (!makePrivatePath(folder)) {
        m_loggingOn = false;
        m_guiLogPath.clear();
        return false;
    }
    const AppVersionInfo version = settings->getApplicationVersion();

    const QString started = stamp();
    m_document = QDomDocument();
    m_document.appendChild(m_document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = m_document.createElement(general.guiBaseName);
    root.setAttribute(QStringLiteral("version"), version.version);
    root.setAttribute(QStringLiteral("build"), version.buildAgain);
    m_document.appendChild(root);
    QDomElement first = m_document.createElement(started);
    first.appendChild(m_document.createTextNode(QStringLiteral("Log file start!")));
    root.appendChild(first);

    const QString name = workFolderName();
    const QString suffix = name.mid(name.lastIndexOf(QLatin1Char('_')));
    m_guiLogPath = folder + QLatin1Char('/') + general.guiBaseName + started + suffix + kXmlSuffix;
    writeDocument();
    m_loggingOn = true;

    m_backendLogPath = folder + QLatin1Char('/') + general.backendBaseName + started + suffix + kXmlSuffix;
    QFile backendLog(m_backendLogPath);
    if (!backendLog.open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_backendLogPath.clear();
    return true;
}

bool GuiLogger::addEntry(const QString& text) {
    if (!m_loggingOn || m_guiLogPath.isEmpty())
        return false;
    QDomElement entry = m_document.createElement(stamp());
    entry.appendChild(m_document.createTextNode(text));
    m_document.documentElement().appendChild(entry);
    writeDocument();
    return true;
}

// The whole document replaces the file in one step: a reader, or the file after a crash, never sees it
// cut short.
void GuiLogger::writeDocument() {
    QSaveFile file(m_guiLogPath);
    if (file.open(QIODevice::WriteOnly) && file.write(m_document.toByteArray(1)) >= 0)
        file.commit();
}

bool GuiLogger::isLogFileEnabled() {
    return m_loggingOn;
}

QString GuiLogger::getLogFilePath() {
    return m_backendLogPath;
}

bool GuiLogger::isDetailedGuiLogging() {
    return m_detailedGuiLogging;
}

QString GuiLogger::guiLogFilePath() const {
    return m_guiLogPath;
}

void GuiLogger::AddStringToLog_slot(QString text) {
    addEntry(text);
}

} // namespace ZorivanLorix
