/*
 * Vets the path of a downloaded installer, makes the file executable and starts it detached. Each
 * step runs only if the one before succeeded, and the start goes through IInstallerStarter, so a
 * registered starter takes the place of the real process.
 */
#include "gui/shell/InstallerStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
class ProcessStarter : public IInstallerStarter {
public:
    bool startDetached(const QString& path) override { return QProcess::startDetached(path, {}); }
};

// Needs the path as given, because QDir::cleanPath would fold the dots away. "/d/x/../setup" has
// the component ".." and is caught; a name such as "..x" is not.
bool hasRelativeComponent(const QString& path) {
    for (const QString& component : path.split(QLatin1Char('/'))) {
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            return true;
    }
    return false;
}
} // namespace

IInstallerStarter* IInstallerStarter::instance() {
    // Built on the first call and kept until the program ends, so callers never own or delete it.
    static ProcessStarter processStarter;
    return registeredOr(processStarter);
}

bool isDownloadedInstaller(const QString& path, const QString& downloadFolder) {
    if (path.isEmpty() || downloadFolder.isEmpty() || !QDir::isAbsolutePath(path) ||
        !QDir::isAbsolutePath(downloadFolder) || hasRelativeComponent(path))
        return false;
    const QString folder = QDir::cleanPath(downloadFolder);
    const QString file = QDir::cleanPath(path);
    // The added slash keeps a neighbour out: with the folder "/d/in", "/d/inside/setup" does not
    // match, nor does the folder itself.
    if (!file.startsWith(folder + QLatin1Char('/')))
        return false;
    // The folder itself and every component below it, down to the file.
    QString prefix = folder;
    // For "/d/in" and "/d/in/a/setup" this gives "a" and "setup", so the loop tests "/d/in/a" and
    // then the file.
    const QStringList below = file.mid(folder.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The link test is needed beside isDir(), which follows links and accepts one that leads to a
    // folder.
    if (QFileInfo(prefix).isSymLink() || !QFileInfo(prefix).isDir())
        return false;
    for (const QString& component : below) {
        prefix += QLatin1Char('/') + component;
        if (QFileInfo(prefix).isSymLink())
            return false;
    }
    return QFileInfo(file).isFile();
}

bool startDownloadedInstaller(const QString& path, const QString& downloadFolder) {
    if (!isDownloadedInstaller(path, downloadFolder)) {
        GuiLogger::instance()->addEntry(QStringLiteral("Installer refused: ") + path);
        return false;
    }
    const QString file = QDir::cleanPath(path);
    // Adds the owner's execute bit to the permissions already set; the others stay.
    if (!QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner))
        return false;
    return IInstallerStarter::instance()->startDetached(file);
}

} // namespace ZorivanLorix
