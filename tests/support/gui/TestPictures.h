#pragma once
// Pictures as files hold them, made by the tests: encoded with Qt's own writers, a JPEG that repeats a
// scan as often as asked (a legal file that takes its decoder once over the picture for each scan), and
// the head of a PNG whose header claims a picture of any size.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace ZorivanLorix {

inline QImage filledPicture(int width, int height, const QColor& colour = QColor(40, 90, 160)) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The picture as a file of that format; a progressive JPEG takes its writer's script of scans (10 in
// colour, 6 in grey).
inline QByteArray encodedPicture(const QImage& picture, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

// A progressive JPEG of the picture in colour with `scans` scans (at least the writer's 10): its last
// scan, a refinement of every coefficient of one channel, repeated before the end.
inline QByteArray jpegWithScans(const QImage& picture, int scans) {
    const QByteArray written = encodedPicture(picture, "jpeg", true);
    // The coded data of a scan holds no marker, so the last one found is the last scan's start.
    const qsizetype last = written.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = written.size() - 2;
    const QByteArray scan = written.mid(last, end - last);
    return written.left(end) + scan.repeated(scans - 10) + written.mid(end);
}

inline quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The head of a PNG file whose header claims a picture of that size, followed by an empty chunk of
// its data: all a reader needs to tell the picture's size.
inline QByteArray pngClaiming(quint32 width, quint32 height) {
    const QByteArray header =
        QByteArray("IHDR") + bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray data("IDAT");
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + header + bigEndian(crc32Of(header)) +
           bigEndian(0) + data + bigEndian(crc32Of(data));
}

} // namespace ZorivanLorix
