#pragma once
// The start of the program's installer once the back end has downloaded and unpacked it. The path
// comes from the back end's status, so it is only trusted where the back end itself puts the
// installer: a regular file below the download folder, reached through no symbolic link. It is
// started on its own, without a shell and without arguments.

#include <QString>

#include "gui/shell/IInstallerStarter.h"

namespace ZorivanLorix {

// Whether `path` names a regular file strictly below `downloadFolder`, with no "." or ".." component
// and no symbolic link from the folder down to the file.
bool isDownloadedInstaller(const QString& path, const QString& downloadFolder);

// The check above, the owner's execute bit, the start. False, with nothing started, when any step fails.
bool startDownloadedInstaller(const QString& path, const QString& downloadFolder);

} // namespace ZorivanLorix
