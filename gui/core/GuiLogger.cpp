#include "gui/core/GuiLogger.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <QTextStream>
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

// One entry as the document's writer lays it out one level in, so the file reads as one written whole.
QByteArray entryText(const QString& name, const QString& text) {
    QDomDocument scratch;
    QDomElement entry = scratch.createElement(name);
    entry.appendChild(scratch.createTextNode(text));
    QString laidOut;
    QTextStream stream(&laidOut);
    // Saved on its own, a node is laid out one level in, as a child of the document's root.
    entry.save(stream, 1);
    stream.flush();
    return laidOut.toUtf8();
}

// The text cut to the entry limit, never inside a surrogate pair, with the count of what is left out.
QString boundedText(const QString& text) {
    if (text.size() <= GuiLogger::kEntryTextLimit)
        return text;
    qsizetype kept = GuiLogger::kEntryTextLimit;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) +
           QStringLiteral(" [%1 characters left out]").arg(QString::number(text.size() - kept));
}

QString leftOutBytes(qsizetype count) {
    return QStringLiteral(" [%1 bytes left out]").arg(QString::number(count));
}
} // namespace

QString GuiLogger::payloadText(const QByteArray& payload) {
    if (payload.size() <= kPayloadLimit)
        return QString::fromUtf8(payload);
    return QString::fromUtf8(payload.left(kPayloadLimit)) + leftOutBytes(payload.size() - kPayloadLimit);
}

QString GuiLogger::base64PayloadText(const QByteArray& payload) {
    // Three bytes make four characters: the kept part stays within the limit once encoded.
    const int kept = kPayloadLimit / 4 * 3;
    if (payload.size() <= kept)
        return QString::fromLatin1(payload.toBase64());
    return QString::fromLatin1(payload.left(kept).toBase64()) + leftOutBytes(payload.size() - kept);
}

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
    m_rootName = general.guiBaseName;
    m_rootVersion = version.version;
    m_rootBuild = version.buildAgain;

    const QString name = workFolderName();
    const QString suffix = name.mid(name.lastIndexOf(QLatin1Char('_')));
    m_guiLogPath = folder + QLatin1Char('/') + general.guiBaseName + started + suffix + kXmlSuffix;
    m_firstPath = m_guiLogPath;
    m_files = 1;
    beginFile(QStringLiteral("Log file start!"));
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
    if (m_text.size() + m_closing.size() > kFileLimit)
        continueInNextFile();
    appendEntry(boundedText(text));
    writeDocument();
    return true;
}

void GuiLogger::beginFile(const QString& firstEntry) {
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(m_rootName);
    root.setAttribute(QStringLiteral("version"), m_rootVersion);
    root.setAttribute(QStringLiteral("build"), m_rootBuild);
    document.appendChild(root);
    QDomElement first = document.createElement(stamp());
    first.appendChild(document.createTextNode(firstEntry));
    root.appendChild(first);
    m_text = document.toByteArray(1);
    m_closing = "</" + m_rootName.toUtf8() + ">\n";
    if (m_text.endsWith(m_closing))
        m_text.chop(m_closing.size());
    else
        m_closing.clear(); // not expected; the text stays a whole document, only longer per entry
    writeDocument();
}

void GuiLogger::appendEntry(const QString& text) {
    if (m_closing.isEmpty()) {
        QDomDocument document;
        document.setContent(m_text);
        QDomElement entry = document.createElement(stamp());
        entry.appendChild(document.createTextNode(text));
        document.documentElement().appendChild(entry);
        m_text = document.toByteArray(1);
        return;
    }
    m_text += entryText(stamp(), text);
}

// The full file ends with the name of the next one, which begins with the name of the full one: each
// stays a whole document, and together they hold every entry in order.
void GuiLogger::continueInNextFile() {
    const QString base = m_firstPath.left(m_firstPath.size() - kXmlSuffix.size());
    const QString next = base + QLatin1Char('_') + QString::number(++m_files) + kXmlSuffix;
    appendEntry(QStringLiteral("Log file continued in ") + QFileInfo(next).fileName());
    writeDocument();
    const QString previous = QFileInfo(m_guiLogPath).fileName();
    m_guiLogPath = next;
    beginFile(QStringLiteral("Log file continued from ") + previous);
}

// The whole document replaces the file in one step: a reader, or the file after a crash, never sees it
// cut short.
void GuiLogger::writeDocument() {
    QSaveFile file(m_guiLogPath);
    if (file.open(QIODevice::WriteOnly) && file.write(m_text) >= 0 && file.write(m_closing) >= 0)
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
