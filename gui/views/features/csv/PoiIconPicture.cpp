#include "gui/views/features/csv/PoiIconPicture.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>

namespace ZorivanLorix {

namespace {
// The formats of the pictures users have, whose readers decode from the file as they go and stop at the
// picture's end. Others may read on to a closing mark however far away it is (XPM, a text format, keeps
// everything up to its next quote).
bool isTakenFormat(const QByteArray& format) {
    return format == "png" || format == "bmp" || format == "jpeg" || format == "gif";
}

bool fitsTheBound(const QSize& size) {
    return size.isValid() && qint64(size.width()) * size.height() * 4 <= kMaxIconPictureBytes;
}

// The reader at the file's start, once it has looked at the header; false when the file holds no picture of a
// format taken that fits the bound.
bool startReading(QIODevice& file, QImageReader& reader) {
    if (!file.seek(0))
        return false;
    reader.setDevice(&file);
    // Also what the decoder itself may take, whatever the header said.
    reader.setAllocationLimit(int(kMaxIconPictureBytes / (1024 * 1024)));
    return isTakenFormat(reader.format()) && fitsTheBound(reader.size());
}
} // namespace

QSize iconPictureSize(QIODevice& file) {
    QImageReader reader;
    return startReading(file, reader) ? reader.size() : QSize();
}

QImage readIconPicture(QIODevice& file) {
    QImageReader reader;
    return startReading(file, reader) ? reader.read() : QImage();
}

bool largerThanIcon(const QSize& size) {
    return size.width() > kMaxIconWidth || size.height() > kMaxIconHeight;
}

QImage reducedToIcon(const QImage& picture) {
    return picture.scaled(kMaxIconWidth, kMaxIconHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage readShownIcon(QIODevice& file) {
    const QImage picture = readIconPicture(file);
    return largerThanIcon(picture.size()) ? reducedToIcon(picture) : picture;
}

} // namespace ZorivanLorix
