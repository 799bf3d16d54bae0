#include "gui/pictures/PictureDecoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <cstring>

namespace ZorivanLorix {

namespace {
constexpr qint64 kDecodingMiB = 1024 * 1024;

// The formats of the pictures users and servers have, whose readers decode from the data as they go and
// stop at the picture's end. Others may read on to a closing mark however far away it is (XPM, a text
// format, keeps everything up to its next quote).
bool isTakenFormat(const QByteArray& format) {
    return format == "png" || format == "bmp" || format == "jpeg" || format == "gif";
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

bool isLargerThan(const QSize& size, const QSize& fitTo) {
    return size.width() > fitTo.width() || size.height() > fitTo.height();
}
} // namespace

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
        // A length under 2 cannot count its own two bytes: the decoder takes such a segment as an empty
        // one and reads on after the length, and so does the walk.
        const int length = high << 8 | low;
        if (length > 2 && !walk.skip(length - 2))
            break;
        if (marker == 0xDA)
            ++scans;
    }
    return scans;
}

namespace {
DecodedPicture refused(PictureRefusal why, const QSize& claimed = QSize()) {
    DecodedPicture picture;
    picture.refusal = why;
    picture.claimed = claimed;
    return picture;
}

} // namespace

DecodedPicture decodeWithinBounds(QIODevice& device, const DecodeOrder& order,
                                  const std::function<void(bool large)>& headerRead) {
    const PictureBounds bounds = pictureBounds(order.kind);
    if (device.size() > bounds.maxFileBytes)
        return refused(PictureRefusal::FileBound);
    if (!device.seek(0))
        return refused(PictureRefusal::Unreadable);
    QImageReader reader(&device);
    // Also what the decoder itself may take, whatever the header said.
    reader.setAllocationLimit(int((bounds.maxPixels * 4 + kDecodingMiB - 1) / kDecodingMiB));
    // The format first: asking a reader that reads on for its size would read on.
    const QByteArray format = reader.format();
    if (!isTakenFormat(format))
        return refused(PictureRefusal::FormatNotTaken);
    // The scans are counted before anything is decoded; finding the format only peeked at the data, so
    // the reader then starts from its start.
    if (format == "jpeg" &&
        (jpegScanCount(device, bounds.maxJpegScans + 1) > bounds.maxJpegScans || !device.seek(0)))
        return refused(PictureRefusal::ScanBound);
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (!size.isValid() || size.isEmpty() || pixels > bounds.maxPixels)
        return refused(PictureRefusal::PixelBound, size);
    if (order.fitTo.isValid() && order.onlyWhenLarger && !isLargerThan(size, order.fitTo))
        return DecodedPicture::of(size, QImage());
    const bool large = isLargePicture(device.size(), pixels);
    if (order.firstLook && large) {
        DecodedPicture aside;
        aside.setAside = true;
        return aside;
    }
    if (headerRead)
        headerRead(large);
    QImage picture = reader.read();
    if (picture.isNull() || picture.size() != size)
        return refused(PictureRefusal::Unreadable);
    if (order.fitTo.isValid() && isLargerThan(size, order.fitTo))
        picture = picture.scaled(order.fitTo, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return DecodedPicture::of(size, picture);
}

} // namespace ZorivanLorix
