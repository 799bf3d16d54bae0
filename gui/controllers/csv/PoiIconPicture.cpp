#include "gui/controllers/csv/PoiIconPicture.h"

#include <QPixmap>
#include <memory>

#include "gui/core/OutsideFile.h"
#include "gui/server/OutsidePicture.h"
#include "gui/server/PictureWorker.h"
#include "gui/views/features/csv/CsvComponent.h"

namespace ZorivanLorix {

DecodeOrder iconOrder(PictureKind kind, bool onlyWhenLarger) {
    DecodeOrder order;
    order.kind = kind;
    order.fitTo = QSize(kMaxIconWidth, kMaxIconHeight);
    order.onlyWhenLarger = onlyWhenLarger;
    return order;
}

QImage readShownIcon(QIODevice& file) {
    return readOutsidePicture(file, iconOrder(PictureKind::DeviceIcon, false)).image;
}

void showDeviceIcon(CsvComponent* row, const QString& drivePath) {
    auto icon = std::make_shared<QImage>();
    PictureWorker::current().run(
        PictureKind::DeviceIcon,
        [drivePath, icon] {
            OutsideFile picture = OutsideFile::openDeviceFile(drivePath, OutsideKind::Picture);
            if (picture.isOpen())
                *icon = readShownIcon(picture.file());
        },
        row,
        [row, icon] {
            if (!icon->isNull())
                row->setIcon(QPixmap::fromImage(*icon));
        });
}

} // namespace ZorivanLorix
