#pragma once
// One back-end operation: loads its template, fills in its parameters, writes the command document into
// the shared segment and starts LorixCLI. Only one back end runs at a time in the whole program; a
// request made while one runs is refused. The subclasses (one per command) add the parameters.

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/backend/ICommandOwner.h"

namespace ZorivanLorix {

class ApplicationException;
class CriticalApplicationException;
class IGuiLogger;
class ISettingsManager;

class Command : public QObject {
    Q_OBJECT
public:
    Command();
    ~Command() override;

    // The manager that owns the command (the command manager).
    void init(ICommandOwner* manager);
    // True when the back end was started; false when the run was refused or failed while preparing.
    bool execute();

    // Whether any back end started by a command runs now.
    static bool isBackendBusy();
    // Ends the back end that runs now at once, as the download watchdog's kill does (for the program's
    // end on a signal, once the run asked to stop has not).
    static void killRunningBackend();
    // Waits at most `timeoutMs` for the process of the back end that runs now to end, without an event
    // loop, for an end that can run none (the display gone); true when it has ended or none runs. Its
    // end is not told to anyone: whoever would hear of it works on windows, and the program ends anyway.
    static bool waitForRunningBackend(int timeoutMs);

    virtual void fillCommandElement() = 0;
    virtual void createProcess();
    virtual void releaseProcess();
    virtual void loadEnvironment();

Q_SIGNALS:
    void commandExecution_finished();

public Q_SLOTS:
    void on_commandFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void killProcess_slot();

protected:
    // Base64 of the UTF-8 text, as paths, drive letters and proxy values cross to the back end.
    static QString base64Text(const QString& text);
    // The first direct child of the command element with this name (null when the template lacks it).
    QDomElement parameterElement(const QString& name) const;
    // Appends the text to that element; nothing when the template lacks it.
    void setPlainParameter(const QString& name, const QString& text);
    // The same with base64 of the UTF-8 text.
    void setBase64Parameter(const QString& name, const QString& text);
    // StorageCardDriveLetter and SecondDriveLetter, base64 of the command's drive letters.
    void writeDriveLetters();
    void setBoolAttribute(const QString& name, bool value);
    // Appends an element made elsewhere as the last child of the command element.
    void appendToCommand(const QDomNode& node);
    // DisableFormat="true" on the drive-letter elements whose format the account's flags forbid.
    void writeDisableFormatAttributes();
    // A new IndicatorFileContent (base64 of the pending-action content, also when empty) as last child.
    void appendIndicatorFileContent(const QString& content);

    ICommandOwner* m_commandManager = nullptr;
    ISettingsManager* m_settingsManager = nullptr;
    QFile m_templateFile;
    QDomDocument m_document;
    QDomElement m_commandElement;
    QProcess* m_process = nullptr;
    QString m_driveLetter;
    QString m_secondDriveLetter;
    QString m_templateFileName;
    bool m_killed = false;
    CommandEnvironment m_environment;
    boost::shared_ptr<IGuiLogger> m_logger;
    QString m_name;
    qint64 m_processId = 0;

private Q_SLOTS:
    void on_processError(QProcess::ProcessError error);

private:
    void checkWorkPaths();
    // Raises CG2008 when the segment under the name is another user's or open to others.
    void checkChannel();
    void loadTemplate();
    // False when the document was not written (too big for the segment).
    bool writeCommandXml();
    void removeLeftoverAbortFile();
    bool startBackend();
    void failPreparation(const QString& code, const QString& fileName, bool critical);
    void endRun(bool lastCommandOk);
    // A run that ends before its back end starts: the error is shown, the run reported over.
    void endWithError(const boost::shared_ptr<ApplicationException>& applicationError,
                      const boost::shared_ptr<CriticalApplicationException>& criticalError);

    QByteArray m_sentText;
};

} // namespace ZorivanLorix
