#include "gui/server/OutsidePicture.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <cstring>
#include <limits>

namespace ZorivanLorix {

namespace {
constexpr qint64 kMiB = 1024 * 1024;
// With room over what the usual encoders' scripts make (18 at most, for four channels).
constexpr int kMaxJpegScans = 32;

// The formats of the pictures users and servers have, whose readers decode from the data as they go and
// stop at the picture's end. Others may read on to a closing mark however far away it is (XPM, a text
// format, keeps everything up to its next quote).
bool isTakenFormat(const QByteArray& format) {
    return format == "png" || format == "bmp" || format == "jpeg" || format == "gif";
}

// The reader at the data's start, once it has looked at the header; false when the data is over its
// kind's bounds on the file or the decoded size, or holds no picture of a format taken.
bool startReading(QIODevice& device, const PictureBounds& bounds, QImageReader& reader) {
    if (device.size() > bounds.maxFileBytes || !device.seek(0))
        return false;
    reader.setDevice(&device);
    // Also what the decoder itself may take, whatever the header said.
    reader.setAllocationLimit(int((bounds.maxPixels * 4 + kMiB - 1) / kMiB));
    // The format first: asking a reader that reads on for its size would read on.
    if (!isTakenFormat(reader.format()))
        return false;
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() <= bounds.maxPixels;
}

// The device's bytes one at a time, read in blocks.
class ByteWalk {
public:
    explicit ByteWalk(QIODevice& device) : m_device(device) {}
    // The next byte, or -1 at the data's end.
    int next() {
        if (m_at == m_block.size() && !refill())
            return -1;
        return static_cast<unsigned char>(m_block.at(m_at++));
    }
    // Passes the bytes up to the next 0xFF; false at the data's end.
    bool toNextMark() {
        for (;;) {
            const char* from = m_block.constData() + m_at;
            const void* mark = std::memchr(from, 0xFF, size_t(m_block.size() - m_at));
            if (mark) {
                m_at += static_cast<const char*>(mark) - from;
                return true;
            }
            if (!refill())
                return false;
        }
    }
    // Passes `count` bytes; false when the data ends first.
    bool skip(qint64 count) {
        const qint64 here = qMin(count, qint64(m_block.size() - m_at));
        m_at += int(here);
        count -= here;
        if (count == 0)
            return true;
        const qint64 target = m_device.pos() + count;
        m_block.clear();
        m_at = 0;
        return target <= m_device.size() && m_device.seek(target);
    }

private:
    bool refill() {
        m_block = m_device.read(64 * 1024);
        m_at = 0;
        return !m_block.isEmpty();
    }

    QIODevice& m_device;
    QByteArray m_block;
    int m_at = 0;
};

bool hasNoLength(int marker) {
    // TEM, the restart markers, and a 0xFF stuffed into the coded data.
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

PictureBounds pictureBounds(PictureKind kind) {
    switch (kind) {
    case PictureKind::ServerPicture:
        // A banner takes a few hundred kilobytes, a device's picture a few; both are a few hundred
        // pixels wide.
        return {2 * kMiB, 4 * kMiB, kMaxJpegScans};
    case PictureKind::DeviceIcon:
        // The device shows 40 x 25 pixels (a few kilobytes); a larger picture put there, such as a
        // 1024 x 768 BMP of 2.3 MB, is still reduced.
        return {4 * kMiB, 4 * kMiB, kMaxJpegScans};
    case PictureKind::PickedPicture:
        break;
    }
    // The user's own picture, whatever the size of its file: the largest real one is a photo of a
    // 50-megapixel camera (8160 x 6120 pixels, 200 MB decoded), with room.
    return {std::numeric_limits<qint64>::max(), 64 * kMiB, kMaxJpegScans};
}

int jpegScanCount(QIODevice& device, int stopAt) {
    if (!device.seek(0))
        return 0;
    ByteWalk walk(device);
    if (walk.next() != 0xFF || walk.next() != 0xD8)
        return 0;
    int scans = 0;
    // Between the segments, the coded data of a scan: a 0xFF in it is always followed by a byte that
    // marks no segment, so the walk passes it as it passes stray bytes.
    while (scans < stopAt && walk.toNextMark()) {
        int marker = walk.next();
        while (marker == 0xFF)
            marker = walk.next();
        if (marker < 0 || marker == 0xD9)
            break;
        if (hasNoLength(marker))
            continue;
        const int high = walk.next();
        const int low = walk.next();
        if (high < 0 || low < 0)
            break;
        const int length = high << 8 | low;
        if (length < 2 || !walk.skip(length - 2))
            break;
        if (marker == 0xDA)
            ++scans;
    }
    return scans;
}

QSize outsidePictureSize(QIODevice& device, PictureKind kind) {
    QImageReader reader;
    return startReading(device, pictureBounds(kind), reader) ? reader.size() : QSize();
}

QImage readOutsidePicture(QIODevice& device, PictureKind kind) {
    const PictureBounds bounds = pictureBounds(kind);
    QByteArray format;
    {
        QImageReader header;
        if (!startReading(device, bounds, header))
            return QImage();
        format = header.format();
    }
    // Counted before anything is decoded; the reader then starts again from the data's start.
    if (format == "jpeg" && jpegScanCount(device, bounds.maxJpegScans + 1) > bounds.maxJpegScans)
        return QImage();
    QImageReader reader;
    return startReading(device, bounds, reader) ? reader.read() : QImage();
}

} // namespace ZorivanLorix
