#pragma once
// The per-user folders of the settings store (the desktop's configuration and data folders) and the
// folder operations it needs.

#include <QString>

namespace ZorivanLorix {

// $HOME, else the account's home folder; empty when neither is known.
QString homeFolder();
// $XDG_CONFIG_HOME (when absolute), else <home>/.config; empty without a home folder.
QString configFolder();
// $XDG_DATA_HOME (when absolute), else <home>/.local/share; empty without a home folder.
QString dataFolder();
// "<config folder>/ZORIVAN Lorix": usersettings.xml and the logs folder.
QString productConfigFolder();
// "<data folder>/ZORIVAN Lorix": the default Temp and Backup folders.
QString productDataFolder();
// An older installation's settings file: <home>/ZORIVAN/ZORIVAN Lorix/settings/usersettings.xml; empty
// without a home folder, so it never names a file at the root.
QString oldUserSettingsPath();

// Makes the folder and every missing parent, each new one private (mode 0700); true when the folder
// is there afterwards.
bool makePrivatePath(const QString& folder);

// Empties the folder, leaving hidden entries (and the folders that hold them). A symbolic link is
// removed, never followed; a folder that is itself a link is left alone. Failures are ignored.
void clearFolderEntries(const QString& folder);

} // namespace ZorivanLorix
