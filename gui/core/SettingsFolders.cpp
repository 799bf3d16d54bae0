/*
 * Works out the per-user folders from the environment and the account database, and makes and
 * empties folders on disk. configFolder() and dataFolder() share xdgFolder(), which falls back on
 * homeFolder(); the product folders add one level to these. An empty parent is passed on as an
 * empty path, so a missing home never turns into a path at the root.
 */
#include "gui/core/SettingsFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/Constants.h"

namespace ZorivanLorix {

namespace {
QString xdgFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    // The desktop rules ignore a relative value.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + fallbackBelowHome;
}

QString productFolderIn(const QString& parent) {
    return parent.isEmpty() ? QString() : parent + QLatin1Char('/') + kProductFolderName;
}
} // namespace

QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir && *account->pw_dir)
        return QDir::cleanPath(QFile::decodeName(account->pw_dir));
    return QString();
}

QString configFolder() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString dataFolder() {
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString productConfigFolder() {
    return productFolderIn(configFolder());
}

QString productDataFolder() {
    return productFolderIn(dataFolder());
}

QString oldUserSettingsPath() {
    const QString home = homeFolder();
    if (home.isEmpty() || home == QLatin1String("/"))
        return QString();
    return home + QLatin1Char('/') + kMakerFolderName + QLatin1Char('/') + kProductFolderName +
           QStringLiteral("/settings/usersettings.xml");
}

bool makePrivatePath(const QString& folder) {
    if (folder.isEmpty())
        return false;
    // Removes "." and ".." before the split; otherwise a path like a/../b would also make the
    // folder a.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(path);
        // An existing entry is accepted and keeps its mode. It may also be a plain file, which is
        // why the end of the method asks whether the path is a folder.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

void clearFolderEntries(const QString& folder) {
    const QFileInfo self(folder);
    // isDir() looks through a link to its target, so the link needs its own test.
    if (!self.isDir() || self.isSymLink())
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link to a folder also counts as a folder; without the first test it would go to the
        // other branch, where rmdir() cannot remove it.
        if (entry.isSymLink() || !entry.isDir()) {
            QFile::remove(entry.absoluteFilePath());
        } else {
            clearFolderEntries(entry.absoluteFilePath());
            QDir().rmdir(entry.absoluteFilePath());
        }
    }
}

} // namespace ZorivanLorix
