#include "gui/controllers/csv/PoiIconPicture.h"

#include <QPixmap>
#include <memory>

#include "gui/core/OutsideFile.h"
#include "gui/server/OutsidePicture.h"
#include "gui/server/PictureWorker.h"
#include "gui/views/features/csv/CsvComponent.h"

namespace ZorivanLorix {

bool largerThanIcon(const QSize& size) {
    return size.width() > kMaxIconWidth || size.height() > kMaxIconHeight;
}

QImage reducedToIcon(const QImage& picture) {
    return picture.scaled(kMaxIconWidth, kMaxIconHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage readShownIcon(QIODevice& file) {
    const QImage picture = readOutsidePicture(file, PictureKind::DeviceIcon);
    return largerThanIcon(picture.size()) ? reducedToIcon(picture) : picture;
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
