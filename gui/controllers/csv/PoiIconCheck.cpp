#include "gui/controllers/csv/PoiIconCheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSize>

#include "gui/core/DevicePath.h"
#include "gui/core/DiskName.h"
#include "gui/views/features/csv/CsvFileEntry.h"

namespace ZorivanLorix {

namespace {
const int kMaxIconWidth = 40;
const int kMaxIconHeight = 25;

// An icon is opened by its path's bytes, without waiting on a FIFO and within the icon's size limit.
bool openIcon(QFile& file, const QString& iconPath) {
    return openDiskFile(file, iconPath, kMaxPoiIconFileBytes);
}
} // namespace

bool iconTooLarge(const QString& iconPath) {
    QFile file;
    if (!openIcon(file, iconPath))
        return false;
    QImageReader reader(&file);
    // The header tells an icon that fits without decoding it.
    QSize size = reader.size();
    if (!size.isValid())
        size = reader.read().size();
    return size.width() > kMaxIconWidth || size.height() > kMaxIconHeight;
}

QString reducedIcon(const QString& iconPath, const QString& folder) {
    if (!iconTooLarge(iconPath))
        return iconPath;
    QFile file;
    if (!openIcon(file, iconPath))
        return iconPath;
    const QImage image = QImageReader(&file).read();
    if (image.isNull())
        return iconPath;
    const QImage reduced =
        image.scaled(kMaxIconWidth, kMaxIconHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString target = folder + QLatin1Char('/') + QFileInfo(iconPath).fileName();
    // Written beside the target under a passing name, which replaces it only once complete.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return iconPath;
    QImageWriter writer(&output, QFileInfo(iconPath).suffix().toLower().toLatin1());
    if (!writer.write(reduced) || !output.commit())
        return iconPath;
    return target;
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
        // The device's own path: an icon whose drive is gone is passed over.
        const QString native = deviceFilePath(icon);
        if (native.isEmpty() || !iconTooLarge(native))
            continue;
        reducedIcon(native, QFileInfo(native).path());
        written = true;
    }
    if (isChecking())
        m_nextTurn.start();
}

} // namespace ZorivanLorix
