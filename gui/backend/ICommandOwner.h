#pragma once
// The command manager as the command objects it owns know it (CommandManager.h): what a run reads of it
// and what it reports back. The manager makes one object of every command family, so the commands lie
// below it and know it by no more than this.

#include <QString>

namespace ZorivanLorix {

class ISettingsManager;

// What a run needs of the settings and the current device, fetched anew for every run.
struct CommandEnvironment {
    QString tempFolder;        // the user's temp folder: must exist; second argument field
    QString backupFolder;      // the user's backup folder: must exist; third argument field
    QString templateFolder;    // where the templates are
    QString workFolder;        // the system work folder (the abort file lies there)
    QString workFolderAgain;   // the same again
    QString driveLetter;       // the current device's drive letter
    QString secondDriveLetter; // and its second one
    QString backendPath;       // the program that is started
    QString pathSeparator;     // "/"
    QString fieldSeparator;    // "|"
};

class ICommandOwner {
public:
    virtual ~ICommandOwner() = default;

    // The name of the command about to run.
    virtual QString getCurrentCommandName() = 0;
    virtual CommandEnvironment getCommandEnvironment() = 0;
    // The refused flag: set when a request started nothing.
    virtual void setStatus(bool refused) = 0;
    virtual void setLastCommandOk(bool ok) = 0;
    // After a failed command: the welcome page, the controls back.
    virtual void backToWelcomePage() = 0;
    virtual ISettingsManager* settingsManager() const = 0;
};

} // namespace ZorivanLorix
