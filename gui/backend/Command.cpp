/*
 * Runs the back-end program for the command classes, one run at a time. execute() takes the busy
 * flag, checks the folders and the segment, loads the XML template, lets the derived class fill
 * it, writes it to shared memory and starts the process. The end of the run comes later through
 * QProcess signals, in on_commandFinished() or on_processError(), which give the flag back. The
 * flag and the last started command are shared by all commands, and init() must come before
 * execute(), which uses the manager at once.
 */
#include "gui/backend/Command.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>
#include <boost/interprocess/exceptions.hpp>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/Constants.h"
#include "gui/core/CriticalError.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/ProcessList.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "gui/errors/ViewResult.h"
#include "platform/SharedSegmentLayout.h"

namespace ZorivanLorix {

namespace {

// One back end at a time, whichever command started it.
bool backendBusy = false;
// The command whose back end was started last (its run goes on while backendBusy is set).
QPointer<Command> lastStarted;

const QString kCommandSequenceRoot = QStringLiteral("CommandSequence");
const QString kCommandElement = QStringLiteral("Command");
const QString kForeignSegmentDetail = QStringLiteral("Shared memory segment not private!");

// The back end's -1 arrives as 255; a signal is read as -(128 + signal), below -1 like the designed
// crash codes.
int backendExitValue(int exitCode, QProcess::ExitStatus exitStatus) {
    // Death by signal 9 gives -(128 + 9) = -137; a normal exit with 255 gives -1 and one with 3
    // stays 3.
    if (exitStatus == QProcess::CrashExit)
        return -(128 + exitCode);
    return exitCode == 255 ? -1 : exitCode;
}

} // namespace

// Base64 is pure ASCII, so the Latin-1 step loses nothing: "E:" becomes "RTo=".
QString Command::base64Text(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

Command::Command() = default;

Command::~Command() {
    if (m_process) {
        // A command that goes away while its back end runs leaves the run's end to nobody.
        disconnect(m_process, nullptr, this, nullptr);
        // The slots are cut off by now, so nobody else would free the busy flag for this run. The
        // wait for the killed process is limited to one second.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
            backendBusy = false;
        }
    }
}

void Command::init(ICommandOwner* manager) {
    m_commandManager = manager;
    m_logger = GuiLogger::instance();
    m_settingsManager = manager->settingsManager();
}

bool Command::isBackendBusy() {
    return backendBusy;
}

// The guarded pointer is null once the command is destroyed; then there is nothing left to kill.
void Command::killRunningBackend() {
    if (backendBusy && lastStarted)
        lastStarted->killProcess_slot();
}

// Returns true when the process has ended or there is none to wait for, and false when the time
// runs out.
bool Command::waitForRunningBackend(int timeoutMs) {
    if (!backendBusy || !lastStarted || !lastStarted->m_process)
        return true;
    QProcess* process = lastStarted->m_process;
    // Keeps the process from emitting while it is waited for, so on_commandFinished() does not run
    // inside the wait.
    const QSignalBlocker untold(process);
    // The state is asked first because waitForFinished() returns false for a process that has
    // already ended.
    return process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
}

bool Command::execute() {
    // Kept for the whole run: the handlers at its end use it for the log and for telling one
    // command from the others.
    m_name = m_commandManager->getCurrentCommandName();
    // Under a critical error's dialog nothing new starts: the program ends when it closes.
    if (backendBusy || isProgramEnding()) {
        m_commandManager->setStatus(true);
        m_logger->addEntry(m_name + QStringLiteral(" stopped!!!"));
        return false;
    }
    // Taken before the checks, so each early exit below has to give it back. A start refused above
    // must not touch it, as it belongs to the run under way.
    backendBusy = true;
    lastStarted = this;
    m_logger->addEntry(QStringLiteral("Starting ") + m_name);
    loadEnvironment();

    boost::shared_ptr<ApplicationException> applicationError;
    boost::shared_ptr<CriticalApplicationException> criticalError;
    try {
        // The order counts: checkWorkPaths() makes sure the template exists before loadTemplate()
        // opens it, and the process must exist before startBackend().
        checkWorkPaths();
        checkChannel();
        createProcess();
        loadTemplate();
    } catch (const boost::shared_ptr<ApplicationException>& error) {
        applicationError = error;
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        criticalError = error;
    }
    if (applicationError || criticalError) {
        endWithError(applicationError, criticalError);
        return false;
    }

    // Only possible after loadTemplate(), because the setters look up their elements in the loaded
    // document.
    fillCommandElement();
    try {
        if (!writeCommandXml()) {
            m_commandManager->setStatus(true);
            backendBusy = false;
            return false;
        }
    } catch (const ForeignSegmentError&) {
        // Taken between the check and the write: refused as at the check.
        pendingErrorDetail = kForeignSegmentDetail;
        endWithError(nullptr, createCriticalApplicationException(CG2008, false));
        return false;
    } catch (const boost::interprocess::interprocess_exception&) {
        m_logger->addEntry(QStringLiteral("INTERPROCESS EXCEPTION 1!"));
        backendBusy = false;
        return false;
    }
    // Done right before the start, so that an abort file of an earlier run is gone when the new
    // back end begins.
    removeLeftoverAbortFile();
    return startBackend();
}

// Callers pass one error and null for the other. The flag is freed and the end is emitted before
// the error is handled, so listeners hear of it first.
void Command::endWithError(const boost::shared_ptr<ApplicationException>& applicationError,
                           const boost::shared_ptr<CriticalApplicationException>& criticalError) {
    m_commandManager->setStatus(true);
    backendBusy = false;
    m_logger->addEntry(QStringLiteral("Exception on ") + m_name);
    Q_EMIT commandExecution_finished();
    if (criticalError)
        handleCriticalException(criticalError);
    const int result = handleException(applicationError);
    m_commandManager->setLastCommandOk(false);
    if (result != ViewResultNone)
        m_commandManager->backToWelcomePage();
}

// Connected before start(), because a failed start can be reported while start() is still running.
void Command::createProcess() {
    m_process = new QProcess(this);
    connect(m_process, &QProcess::finished, this, &Command::on_commandFinished);
    connect(m_process, &QProcess::errorOccurred, this, &Command::on_processError);
}

// Called from the process's own signals, so the object may only be deleted later. The null pointer
// then tells startBackend() and killProcess_slot() that no process is left.
void Command::releaseProcess() {
    if (!m_process)
        return;
    disconnect(m_process, nullptr, this, nullptr);
    m_process->deleteLater();
    m_process = nullptr;
}

// One snapshot per run: the checks, the template path and the back end's parameters all use the
// same folders, even if the settings change meanwhile.
void Command::loadEnvironment() {
    m_environment = m_commandManager->getCommandEnvironment();
    m_driveLetter = m_environment.driveLetter;
    m_secondDriveLetter = m_environment.secondDriveLetter;
}

// Reports the failure and then throws in either case, so checkWorkPaths() needs no return after a
// call. `critical` picks the kind of exception.
void Command::failPreparation(const QString& code, const QString& fileName, bool critical) {
    GuiEventMap event;
    event[kEventKey] = kEventLorixGui;
    event[kResultCode] = code;
    event[kFileNameKey] = fileName;
    NotifyGuiEvents().reportFailure(event, critical);
    if (critical)
        throw createCriticalApplicationException(code, true);
    throw createApplicationException(code, true);
}

void Command::checkWorkPaths() {
    const CommandEnvironment& environment = m_environment;
    if (!QFileInfo(environment.templateFolder).isDir())
        failPreparation(CG2008, environment.templateFolder, true);

    // Both folders are looked at before anything is reset, so that one message can cover both. The
    // missing ones are reset in the settings and saved, yet this start still fails; the next
    // execute() loads the environment anew.
    const bool tempMissing = !QFileInfo::exists(environment.tempFolder);
    const bool backupMissing = !QFileInfo::exists(environment.backupFolder);
    if (tempMissing || backupMissing) {
        if (tempMissing)
            m_settingsManager->resetTemporaryPath();
        if (backupMissing)
            m_settingsManager->resetBackupPath();
        m_settingsManager->setUserSettings(m_settingsManager->getUserSettings());
        // With both missing, the file name holds both paths, as in "/a/temp;/a/backup"; with one
        // missing, each folder has its own code.
        if (tempMissing && backupMissing)
            failPreparation(CG2005, environment.tempFolder + QStringLiteral(";") + environment.backupFolder,
                            false);
        if (tempMissing)
            failPreparation(CG2012, environment.tempFolder, false);
        failPreparation(CG2011, environment.backupFolder, false);
    }

    if (!QFileInfo::exists(environment.backendPath))
        failPreparation(CG2008, environment.backendPath, true);
    const QString templatePath = environment.templateFolder + environment.pathSeparator + m_templateFileName;
    if (!QFileInfo::exists(templatePath))
        failPreparation(CG2008, templatePath, true);
}

// A segment another user made or may open would hand every document, passwords included, to that user
// and let it put commands of its own in: no back end runs over it.
void Command::checkChannel() {
    SharedMemoryChannel* channel = sharedMemoryChannel();
    // No channel is no error yet: writeCommandXml() throws for it later.
    if (!channel)
        return;
    try {
        channel->open();
    } catch (const ForeignSegmentError&) {
        m_logger->addEntry(QStringLiteral("The shared memory segment belongs to another user or is open to "
                                          "others: no back end started for ") +
                           m_name);
        pendingErrorDetail = kForeignSegmentDetail;
        throw createCriticalApplicationException(CG2008, false);
    } catch (const boost::interprocess::interprocess_exception&) {
        // A segment that is gone is made anew when the command document is written.
    }
}

void Command::loadTemplate() {
    m_templateFile.setFileName(m_environment.templateFolder + m_environment.pathSeparator +
                               m_templateFileName);
    if (!m_templateFile.open(QIODevice::ReadOnly)) {
        pendingErrorDetail = QStringLiteral("Could not open template file!");
        throw createCriticalApplicationException(CG2008, false);
    }
    // A fresh document for each run. The setters append to the elements, so values of an earlier
    // run would otherwise remain in front of the new ones.
    m_document = QDomDocument();
    const bool parsed = readGuardedXml(&m_templateFile, XmlKind::ProgramFile, m_document);
    m_templateFile.close();
    if (!parsed) {
        pendingErrorDetail = QStringLiteral("Template file invalid!");
        throw createCriticalApplicationException(CG2008, false);
    }
    if (m_document.documentElement().tagName() != kCommandSequenceRoot) {
        pendingErrorDetail = QStringLiteral("Template file have invalid structure!");
        throw createCriticalApplicationException(CG2008, false);
    }
    // Null when the template has no such element; the setters then do nothing.
    m_commandElement = m_document.documentElement().firstChildElement(kCommandElement);
}

// Returns false only for a document that is too big; trouble with the segment leaves as an
// exception, which execute() handles.
bool Command::writeCommandXml() {
    // The size compared below is in bytes of the encoded text, not in characters, so a letter such
    // as "ä" in UTF-8 counts twice.
    m_sentText = m_document.toByteArray(1);
    // A document that does not fit is not written, so the back end would run the previous one.
    if (static_cast<std::size_t>(m_sentText.size()) >= segment::kTextAreaSize) {
        m_logger->addEntry(QStringLiteral("Command document too big for the shared memory: ") +
                           QString::number(m_sentText.size()) + QStringLiteral(" bytes for ") + m_name);
        return false;
    }
    SharedMemoryChannel* channel = sharedMemoryChannel();
    if (!channel)
        throw boost::interprocess::interprocess_exception("no shared memory channel");
    const std::string text = m_sentText.toStdString();
    try {
        channel->open();
        channel->write(text);
    } catch (const boost::interprocess::interprocess_exception&) {
        // Once: a segment that cannot be made and written at the second try will not work at the third.
        m_logger->addEntry(QStringLiteral("INTERPROCESS EXCEPTION 2!"));
        // The segment is made anew before the second try. If that fails too, the exception passes
        // on to execute(), which frees the busy flag.
        channel->create();
        channel->open();
        channel->write(text);
    }
    return true;
}

void Command::removeLeftoverAbortFile() {
    const QString abortFile = m_environment.workFolder + m_environment.pathSeparator + kAbortFilePrefix +
                              kBackendBaseName + kAbortFileTail + kXmlSuffix;
    // exists() follows a link and is false when its target is gone, so a dangling link needs the
    // second test. Removing a link leaves its target alone.
    if (QFileInfo::exists(abortFile) || QFileInfo(abortFile).isSymLink())
        QFile::remove(abortFile);
}

bool Command::startBackend() {
    m_processId = 0;
    const QString& separator = m_environment.fieldSeparator;
    // The fields go by position: segment name, temporary folder, backup folder and, only with
    // logging on and a path known, the log file. The separator is therefore added together with
    // the fourth field.
    QString parameters = sharedMemorySegmentName() + separator + m_environment.tempFolder + separator +
                         m_environment.backupFolder;
    if (m_logger->isLogFileEnabled()) {
        const QString backendLog = m_logger->getLogFilePath();
        if (!backendLog.isEmpty())
            parameters += separator + backendLog;
    }
    m_logger->addEntry(QStringLiteral("Calling backend \"") + m_environment.backendPath +
                       QStringLiteral("\" ") + parameters);
    // In Base64 the whole list is a single argument without blanks or quotes, whatever the paths
    // contain.
    const QString argument = QString::fromLatin1(parameters.toUtf8().toBase64());
    m_logger->addEntry(QStringLiteral("Encoded parameters ") + argument);

    // The back end echoes every document on its standard output: unread, it would pile up here.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(m_environment.backendPath, QStringList{argument});
    if (!m_process)
        return false; // the failed start has already ended the run
    m_processId = m_process->processId();
    return true;
}

// The outcome is stored and the flag freed before the signal, so a slot connected to it can read
// the result and start the next command at once.
void Command::endRun(bool lastCommandOk) {
    m_commandManager->setLastCommandOk(lastCommandOk);
    backendBusy = false;
    Q_EMIT commandExecution_finished();
}

void Command::on_processError(QProcess::ProcessError error) {
    // Only a failed start ends the run here, since no finished signal follows it. After a crash
    // QProcess also emits finished, and on_commandFinished() deals with it.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    // Logged before the release, which sets the pointer to null.
    m_logger->addEntry(QStringLiteral("Backend could not be started for ") + m_name + QStringLiteral(": ") +
                       m_process->errorString());
    releaseProcess();
    endRun(false);
}

void Command::on_commandFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    const int value = backendExitValue(exitCode, exitStatus);
    m_logger->addEntry(QStringLiteral("Backend exit value ") + QString::number(value) +
                       QStringLiteral(" for ") + m_name);
    releaseProcess();
    // Any value from 0 up counts as a run that went through, 5 as well as 0; what the job itself
    // came to is not judged here.
    if (value >= 0) {
        endRun(true);
        return;
    }
    // Asked before the crash test below: a process ended on request can look like one that died on
    // its own, and would bring up the critical error.
    if (m_killed) {
        m_killed = false;
        endRun(false);
        return;
    }
    // A plain -1 skips this branch and just ends the run as not successful, as does any negative
    // value of REMOVE_DEVICE.
    if (value < -1 && m_name != QStringLiteral("REMOVE_DEVICE")) {
        // A back end that died on its own ends the program at the dialog's Quit. The run is not reported
        // over: whoever follows it would go on inside the dialog's event loop and take the run's last
        // progress status for its outcome.
        m_commandManager->setLastCommandOk(false);
        backendBusy = false;
        pendingErrorDetail = QStringLiteral("Backend exit code negative!");
        handleCriticalException(createCriticalApplicationException(CG2008, false));
    }
    endRun(false);
}

void Command::killProcess_slot() {
    // Set before the process is ended, so that the finished signal that follows is taken as
    // wanted.
    m_killed = true;
    if (m_process) {
        const int result = terminateProcess(kBackendProgramFileName.toStdWString(), m_processId);
        m_logger->addEntry(QStringLiteral("Terminate process return ") + QString::number(result) +
                           QStringLiteral("!"));
    } else {
        // Without a process no finished signal will come, so the result is noted here.
        m_commandManager->setLastCommandOk(false);
    }
    backendBusy = false;
}

// Looks only at direct children of the command element and gives a null element when there is none
// of that name.
QDomElement Command::parameterElement(const QString& name) const {
    return m_commandElement.firstChildElement(name);
}

namespace {
// The back end reads a text with every run of white space folded into one blank, and none at either end;
// a CDATA section it reads as it stands.
bool foldsWhenRead(const QString& text) {
    auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isSpace(text.at(i)))
            continue;
        // True for any white space other than a blank, a blank at either end, or two in a row: "a
        // b" passes, while " a", "a " and "a  b" would be changed by the reading.
        if (text.at(i) != u' ' || i == 0 || i + 1 == text.size() || isSpace(text.at(i + 1)))
            return true;
    }
    return false;
}
} // namespace

void Command::setPlainParameter(const QString& name, const QString& text) {
    QDomElement element = parameterElement(name);
    // A template without this element does not take the value, which is then left out without an
    // error.
    if (element.isNull())
        return;
    // A name whose blanks count (one that ends in a blank before its extension) goes as it stands.
    if (!foldsWhenRead(text)) {
        element.appendChild(m_document.createTextNode(text));
        return;
    }
    // A CDATA section cannot hold its own end: "]]>" is cut after its "]]".
    const QString end = QStringLiteral("]]>");
    qsizetype from = 0;
    // For " a]]>b" the end is found at 2, so the first section holds " a]]" and the next one
    // starts at 4 with ">b". Read one after the other they give the text again.
    for (;;) {
        const qsizetype cut = text.indexOf(end, from);
        const qsizetype until = cut < 0 ? text.size() : cut + 2;
        element.appendChild(m_document.createCDATASection(text.mid(from, until - from)));
        if (cut < 0)
            return;
        from = until;
    }
}

// Base64 contains no white space, so this always ends up as a plain text node.
void Command::setBase64Parameter(const QString& name, const QString& text) {
    setPlainParameter(name, base64Text(text));
}

void Command::writeDriveLetters() {
    setBase64Parameter(QStringLiteral("StorageCardDriveLetter"), m_driveLetter);
    setBase64Parameter(QStringLiteral("SecondDriveLetter"), m_secondDriveLetter);
}

void Command::setBoolAttribute(const QString& name, bool value) {
    if (!m_commandElement.isNull())
        m_commandElement.setAttribute(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

// A node belongs to its document, so a deep copy is imported; the caller's node stays where it is.
void Command::appendToCommand(const QDomNode& node) {
    if (!m_commandElement.isNull())
        m_commandElement.appendChild(m_document.importNode(node, true));
}

// Each flag marks one drive letter element. A flag that is off changes nothing, so an attribute
// already in the template stays.
void Command::writeDisableFormatAttributes() {
    const bool* flags = FeatureFlags::get();
    const QString disableFormat = QStringLiteral("DisableFormat");
    if (flags[FeatureFlags::DisableFlashFormat]) {
        QDomElement element = parameterElement(QStringLiteral("StorageCardDriveLetter"));
        if (!element.isNull())
            element.setAttribute(disableFormat, QStringLiteral("true"));
    }
    if (flags[FeatureFlags::DisableCardFormat]) {
        QDomElement element = parameterElement(QStringLiteral("SecondDriveLetter"));
        if (!element.isNull())
            element.setAttribute(disableFormat, QStringLiteral("true"));
    }
}

// Creates its element instead of looking for it in the template, so it is sent even when the
// content is empty. Each call adds another one.
void Command::appendIndicatorFileContent(const QString& content) {
    if (m_commandElement.isNull())
        return;
    QDomElement element = m_document.createElement(QStringLiteral("IndicatorFileContent"));
    element.appendChild(m_document.createTextNode(base64Text(content)));
    m_commandElement.appendChild(element);
}

} // namespace ZorivanLorix
