#include "gui/core/GuiLogger.h"

#include <QCoreApplication>
#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTime>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/BoundedText.h"
#include "gui/core/Constants.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsFolders.h"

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

// The text cut to the entry limit (never inside a surrogate pair), with the count of what is left out.
QString entryWithinLimit(const QString& text) {
    if (text.size() <= GuiLogger::kEntryTextLimit)
        return text;
    const QString kept = leadingUnits(text, GuiLogger::kEntryTextLimit);
    const qsizetype leftOut = text.size() - kept.size();
    return kept + QStringLiteral(" [%1 characters left out]").arg(QString::number(leftOut));
}

QString leftOutBytes(qsizetype count) {
    return QStringLiteral(" [%1 bytes left out]").arg(QString::number(count));
}

// Whether anything holds the name: a file, a folder, a link (also one that leads nowhere).
bool nameTaken(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

enum class NewFile { Made, NameTaken, Failed };

// An empty file made where nothing holds its name; whatever does is left as it is.
NewFile makeNewFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return NewFile::Made;
    }
    return errno == EEXIST ? NewFile::NameTaken : NewFile::Failed;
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

GuiLogger::GuiLogger(ISettingsManager* settings, GuiLogWriter::StepHook hook)
    : m_settings(settings), m_writer(new GuiLogWriter(std::move(hook))) {}

GuiLogger::~GuiLogger() {
    finish(timeoutMilliseconds(kEndWaitMs));
}

void GuiLogger::finish(int timeoutMs) {
    if (m_finished)
        return;
    m_finished = true;
    addEntry(QStringLiteral("Log file end!"));
    m_writer->finish(timeoutMs);
    completeBackendLog();
    m_guiLogPath.clear();
    m_backendLogPath.clear();
    m_loggingOn = false;
    m_detailedGuiLogging = false;
}

void GuiLogger::finishProcessLog() {
    if (auto* logger = dynamic_cast<GuiLogger*>(theLogger().get()))
        logger->finish(timeoutMilliseconds(kEndWaitMs));
}

bool GuiLogger::start() {
    // The store lies above the log, which it writes to: the program's own is the registered one.
    ISettingsManager* settings = m_settings ? m_settings : ISettingsManager::registered();
    if (!settings) {
        m_loggingOn = false;
        m_guiLogPath.clear();
        return false;
    }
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
    if (!claimFileNames(folder + QLatin1Char('/'), general, started, suffix)) {
        m_loggingOn = false;
        m_guiLogPath.clear();
        return false;
    }
    m_firstPath = m_guiLogPath;
    m_files = 1;
    if (!beginFile(QStringLiteral("Log file start!"))) {
        // Without the GUI's log the back end gets none either.
        if (!m_backendLogPath.isEmpty())
            QFile::remove(m_backendLogPath);
        m_backendLogPath.clear();
        m_guiLogPath.clear();
        return false;
    }
    m_loggingOn = true;
    return true;
}

// The back end's file is made here, empty, and only where nothing holds its name: it is the run's claim
// on the pair of names, so two starts never take the same pair. The GUI log's file, which the writer
// makes, never replaces one either.
bool GuiLogger::claimFileNames(const QString& folder, const GeneralSettingsRecord& general,
                               const QString& started, const QString& suffix) {
    for (int counter = 1; counter <= kMaxStartsPerStamp; ++counter) {
        const QString tail = started +
                             (counter > 1 ? QLatin1Char('_') + QString::number(counter) : QString()) +
                             suffix + kXmlSuffix;
        const QString guiLog = folder + general.guiBaseName + tail;
        if (nameTaken(guiLog))
            continue;
        const QString backendLog = folder + general.backendBaseName + tail;
        const NewFile made = makeNewFile(backendLog);
        if (made == NewFile::NameTaken)
            continue;
        m_guiLogPath = guiLog;
        // A back-end log that cannot be made leaves the back end without one (and the name to nobody).
        m_backendLogPath = made == NewFile::Made ? backendLog : QString();
        m_backendRootName = general.backendBaseName;
        return true;
    }
    return false;
}

// The back end's file is made empty for a back end to fill: a run in which none started (one closed or
// ended by a signal during the start) would leave it no document. It gets the document a back end begins
// with, without an entry; one that a back end began is left as it is. Only the file made at the start is
// written: anything else under its name (a link, a pipe) is left alone, and opening it never waits.
void GuiLogger::completeBackendLog() {
    if (m_backendLogPath.isEmpty() || m_backendRootName.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(m_backendLogPath).constData(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        const QByteArray root = m_backendRootName.toUtf8();
        const QByteArray document =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n</" + root + ">\n";
        qsizetype written = 0;
        while (written < document.size()) {
            const ssize_t count =
                ::write(fd, document.constData() + written, size_t(document.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            written += count;
        }
    }
    ::close(fd);
}

bool GuiLogger::addEntry(const QString& text) {
    if (!m_loggingOn || m_guiLogPath.isEmpty())
        return false;
    // The disk has fallen behind by the writer's whole queue: the entry is left out, and counted.
    if (!m_writer->hasRoom()) {
        ++m_leftOut;
        return true;
    }
    if (m_leftOut > 0) {
        appendEntry(QStringLiteral("Log entries left out while the disk did not keep up: %1")
                        .arg(QString::number(m_leftOut)));
        m_leftOut = 0;
    }
    appendEntry(entryWithinLimit(text));
    return true;
}

bool GuiLogger::beginFile(const QString& firstEntry) {
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(m_rootName);
    root.setAttribute(QStringLiteral("version"), m_rootVersion);
    root.setAttribute(QStringLiteral("build"), m_rootBuild);
    // Which run wrote the file, whatever its name says.
    root.setAttribute(QStringLiteral("process"), QString::number(QCoreApplication::applicationPid()));
    document.appendChild(root);
    QDomElement first = document.createElement(stamp());
    first.appendChild(document.createTextNode(firstEntry));
    root.appendChild(first);
    QByteArray text = document.toByteArray(1);
    m_closing = "</" + m_rootName.toUtf8() + ">\n";
    if (!text.endsWith(m_closing))
        return false;
    text.chop(m_closing.size());
    m_size = text.size();
    m_writer->beginFile(m_guiLogPath, text, m_closing);
    return true;
}

// A full file first gets the entry that names the next one.
void GuiLogger::appendEntry(const QString& text) {
    if (m_size + m_closing.size() > kFileLimit)
        continueInNextFile();
    const QByteArray entry = entryText(stamp(), text);
    m_size += entry.size();
    m_writer->append(entry);
}

// The full file ends with the name of the next one, which begins with the name of the full one: each
// stays a whole document, and together they hold every entry in order.
void GuiLogger::continueInNextFile() {
    const QString base = m_firstPath.left(m_firstPath.size() - kXmlSuffix.size());
    const QString next = base + QLatin1Char('_') + QString::number(++m_files) + kXmlSuffix;
    const QByteArray entry =
        entryText(stamp(), QStringLiteral("Log file continued in ") + QFileInfo(next).fileName());
    m_writer->append(entry);
    const QString previous = QFileInfo(m_guiLogPath).fileName();
    m_guiLogPath = next;
    // The same root as the first file's, which began: it lays out with its closing tag at the end.
    beginFile(QStringLiteral("Log file continued from ") + previous);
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

bool GuiLogger::waitUntilWritten(int timeoutMs) {
    return m_writer->waitUntilWritten(timeoutMs);
}

bool GuiLogger::waitForProcessLog(int timeoutMs) {
    auto* logger = dynamic_cast<GuiLogger*>(theLogger().get());
    return !logger || logger->waitUntilWritten(timeoutMs);
}

void GuiLogger::AddStringToLog_slot(QString text) {
    addEntry(text);
}

} // namespace ZorivanLorix
