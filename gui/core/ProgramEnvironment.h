#pragma once
// Where the program finds its files, how long it waits, and what the web engine needs before the
// application object exists. Tests move the program folder and shorten every wait through the
// environment (LORIX_PROGRAM_DIR, LORIX_TIMEOUT_MS); nothing else in the program reads those.

#include <QString>

namespace ZorivanLorix {

// The program's folder (LORIX_PROGRAM_DIR when set, else the running program's folder). The
// template, share/Lorix, etc/Lorix folders and the back end are all found from here or its parent.
QString programFolder();

// A fixed time-out or pause of the GUI: `designedMilliseconds`, or LORIX_TIMEOUT_MS when that is a
// positive whole number.
int timeoutMilliseconds(int designedMilliseconds);

// The temp folder rule shared with the back end (never QDir::tempPath, which ignores $TMP); empty when
// no temp folder is usable.
QString systemTempFolder();
// The system work folder of that name in the temp folder, made private (mode 0700) when missing; empty
// when there is no temp folder, or the folder cannot be made, is a link or is another user's.
QString systemWorkFolder(const QString& workFolderName);

// The web engine refuses to run its sandbox as root and ends the process: for root only, the sandbox
// is switched off (QTWEBENGINE_DISABLE_SANDBOX=1). Called before the application object is made.
void prepareWebEngineEnvironment();
// The same rule for the given effective user id.
void prepareWebEngineEnvironment(unsigned effectiveUserId);

} // namespace ZorivanLorix
