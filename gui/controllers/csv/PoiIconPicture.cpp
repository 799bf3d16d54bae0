/*
 * Decodes a device icon on the picture worker and hands it to its row. The job's work writes into
 * a DecodedPicture it shares with the completion, which sets the icon or, when the first look set
 * the picture aside, queues the same file once more. That second turn runs with firstLook false,
 * so it never queues a third.
 */
#include "gui/controllers/csv/PoiIconPicture.h"

#include <QPixmap>
#include <memory>
#include <utility>

#include "gui/core/OutsideFile.h"
#include "gui/server/OutsidePicture.h"
#include "gui/server/PictureVisit.h"
#include "gui/server/PictureWorker.h"
#include "gui/views/features/csv/CsvComponent.h"

namespace ZorivanLorix {

namespace {
// The row's icon decoded at a first look, or in a turn of its own once a first look set it aside.
void lookAtDeviceIcon(CsvComponent* row, const QString& drivePath, const std::shared_ptr<PictureVisit>& visit,
                      bool firstLook) {
    // Both lambdas hold this result, because the function returns before the worker has run either
    // of them.
    auto icon = std::make_shared<DecodedPicture>();
    PictureJob job;
    job.kind = PictureKind::DeviceIcon;
    job.visit = visit;
    job.setAside = !firstLook;
    job.work = [drivePath, icon, visit, firstLook] {
        OutsideFile picture = OutsideFile::openDeviceFile(drivePath, OutsideKind::Picture);
        // A file that does not open leaves the result as constructed, and the row keeps the icon
        // it has.
        if (picture.isOpen())
            *icon = readShownIcon(picture.file(), visit.get(), firstLook);
    };
    PictureWorker::current().run(std::move(job), row, [row, drivePath, visit, icon, firstLook] {
        // The pixmap is made here and not in the job's work, since QPixmap belongs to the GUI
        // thread while QImage may be filled elsewhere.
        if (!icon->image.isNull())
            row->setIcon(QPixmap::fromImage(icon->image));
        else if (icon->setAside && firstLook)
            lookAtDeviceIcon(row, drivePath, visit, false);
    });
}
} // namespace

DecodeOrder iconOrder(PictureKind kind, bool onlyWhenLarger) {
    DecodeOrder order;
    order.kind = kind;
    order.fitTo = QSize(kMaxIconWidth, kMaxIconHeight);
    order.onlyWhenLarger = onlyWhenLarger;
    return order;
}

DecodedPicture readShownIcon(QIODevice& file, PictureVisit* visit, bool firstLook) {
    DecodeOrder order = iconOrder(PictureKind::DeviceIcon, false);
    order.firstLook = firstLook;
    return readOutsidePicture(file, order, visit);
}

void showDeviceIcon(CsvComponent* row, const QString& drivePath, const std::shared_ptr<PictureVisit>& visit) {
    lookAtDeviceIcon(row, drivePath, visit, true);
}

} // namespace ZorivanLorix
