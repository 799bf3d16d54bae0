#include "gui/controllers/csv/PoiIconCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "gui/core/OutsideFile.h"
#include "gui/views/features/csv/PoiIconPicture.h"

namespace ZorivanLorix {

namespace {
// Written in the picture's own format, by its file's suffix.
bool writeIcon(const QImage& icon, const QString& name, QIODevice& output) {
    QImageWriter writer(&output, QFileInfo(name).suffix().toLower().toLatin1());
    return writer.write(icon);
}
} // namespace

QString reducedIcon(const QString& iconPath, const QString& folder) {
    OutsideFile file = OutsideFile::openPcFile(iconPath, OutsideKind::Picture);
    if (!file.isOpen() || !largerThanIcon(iconPictureSize(file.file())))
        return iconPath;
    const QImage picture = readIconPicture(file.file());
    if (picture.isNull())
        return iconPath;
    const QString target = folder + QLatin1Char('/') + QFileInfo(iconPath).fileName();
    // The program's own folder: written beside the target under a passing name, which replaces it only
    // once complete.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly) || !writeIcon(reducedToIcon(picture), target, output) ||
        !output.commit())
        return iconPath;
    return target;
}

bool reduceDeviceIcon(const QString& drivePath) {
    const qsizetype slash = drivePath.lastIndexOf(QLatin1Char('/'));
    const QString name = drivePath.mid(slash + 1);
    const OutsideFolder folder = OutsideFolder::openDeviceFolder(drivePath.left(slash + 1));
    OutsideFile file = folder.openFile(name, OutsideKind::Picture);
    if (!file.isOpen() || !largerThanIcon(iconPictureSize(file.file())))
        return false;
    const QImage picture = readIconPicture(file.file());
    file.file().close();
    if (picture.isNull())
        return false;
    const QImage icon = reducedToIcon(picture);
    // In the folder that was looked at, under a passing name that takes the icon's only once complete.
    folder.writeFile(name, [&icon, &name](QFile& output) { return writeIcon(icon, name, output); });
    return true;
}

PoiIconCheck::PoiIconCheck(QObject* parent) : QObject(parent) {
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &PoiIconCheck::checkSome);
}

void PoiIconCheck::start(const QStringList& icons) {
    m_icons = icons;
    m_next = 0;
    if (isChecking())
        m_nextTurn.start();
}

void PoiIconCheck::cancel() {
    m_nextTurn.stop();
    m_icons.clear();
    m_next = 0;
}

void PoiIconCheck::checkSome() {
    bool written = false;
    for (int checked = 0; checked < kIconsPerTurn && !written && m_next < m_icons.size(); ++m_next) {
        const QString icon = m_icons.at(m_next);
        if (icon.isEmpty())
            continue;
        ++checked;
        // An icon whose drive is gone, or that is no picture to reduce, is passed over.
        written = reduceDeviceIcon(icon);
    }
    if (isChecking())
        m_nextTurn.start();
}

} // namespace ZorivanLorix
