#include "gui/controllers/csv/PoiIconCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "gui/controllers/csv/PoiIconPicture.h"
#include "gui/core/OutsideFile.h"
#include "gui/server/OutsidePicture.h"
#include "gui/server/PictureVisit.h"
#include "gui/server/PictureWorker.h"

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
    if (!file.isOpen())
        return iconPath;
    // The reduced icon, or nothing when the picture fits or cannot be loaded.
    const QImage icon = readOutsidePicture(file.file(), iconOrder(PictureKind::PickedPicture, true)).image;
    if (icon.isNull())
        return iconPath;
    const QString target = folder + QLatin1Char('/') + QFileInfo(iconPath).fileName();
    // The program's own folder: written beside the target under a passing name, which replaces it only
    // once complete.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly) || !writeIcon(icon, target, output) || !output.commit())
        return iconPath;
    return target;
}

bool IconWriteGate::pass(const std::function<void()>& write) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_closed)
        return false;
    write();
    return true;
}

void IconWriteGate::close() {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_closed = true;
}

bool IconWriteGate::isClosed() {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_closed;
}

bool reduceDeviceIcon(const QString& drivePath, IconWriteGate* gate, PictureVisit* visit) {
    const qsizetype slash = drivePath.lastIndexOf(QLatin1Char('/'));
    const QString name = drivePath.mid(slash + 1);
    const OutsideFolder folder = OutsideFolder::openDeviceFolder(drivePath.left(slash + 1));
    OutsideFile file = folder.openFile(name, OutsideKind::Picture);
    if (!file.isOpen())
        return false;
    const QImage icon =
        readOutsidePicture(file.file(), iconOrder(PictureKind::DeviceIcon, true), visit).image;
    file.file().close();
    if (icon.isNull())
        return false;
    // In the folder that was looked at, under a passing name that takes the icon's only once complete.
    const auto write = [&folder, &icon, &name] {
        folder.writeFile(name, [&icon, &name](QFile& output) { return writeIcon(icon, name, output); });
    };
    if (gate)
        gate->pass(write);
    else
        write();
    return true;
}

namespace {
// Up to kIconsPerTurn icons from `next`, ending after the first that was larger; the index after the
// last one checked.
qsizetype checkTurn(const QStringList& icons, qsizetype next, IconWriteGate& gate, PictureVisit* visit) {
    bool written = false;
    for (int checked = 0;
         checked < PoiIconCheck::kIconsPerTurn && !written && next < icons.size() && !gate.isClosed();
         ++next) {
        const QString& icon = icons.at(next);
        if (icon.isEmpty())
            continue;
        ++checked;
        // An icon whose drive is gone, or that is no picture to reduce, is passed over.
        written = reduceDeviceIcon(icon, &gate, visit);
    }
    return next;
}
} // namespace

PoiIconCheck::PoiIconCheck(QObject* parent) : QObject(parent) {}

void PoiIconCheck::start(const QStringList& icons, const std::shared_ptr<PictureVisit>& visit) {
    cancel();
    m_icons = icons;
    m_visit = visit;
    m_next = 0;
    m_gate = std::make_shared<IconWriteGate>();
    if (isChecking())
        checkSome();
}

void PoiIconCheck::cancel() {
    if (m_gate)
        m_gate->close();
    m_gate.reset();
    m_icons.clear();
    m_visit.reset();
    m_next = 0;
}

void PoiIconCheck::checkSome() {
    const std::shared_ptr<IconWriteGate> gate = m_gate;
    auto next = std::make_shared<qsizetype>(m_next);
    PictureJob job;
    job.kind = PictureKind::DeviceIcon;
    job.visit = m_visit;
    job.setAside = true;
    job.work = [icons = m_icons, gate, next, visit = m_visit] {
        *next = checkTurn(icons, *next, *gate, visit.get());
    };
    PictureWorker::current().run(std::move(job), this, [this, gate, next] {
        if (gate != m_gate)
            return;
        m_next = *next;
        if (isChecking())
            checkSome();
    });
}

} // namespace ZorivanLorix
