#pragma once
// Legal pictures of a few megabytes that cost their decoder far more than their size says, as a server, a
// page or a device could hand them over: a PNG whose compressed data inflates on for gigabytes after its
// last row, and one of compressed text chunks that inflate to gigabytes. Made with zlib (link ZLIB::ZLIB).

#include <QByteArray>
#include <zlib.h>

#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

// The data compressed on from where the stream stands, ending on a byte (a sync flush), so that the piece
// can be repeated: each copy inflates to the same bytes again.
inline QByteArray deflatedPiece(z_stream& stream, const QByteArray& data) {
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - int(stream.avail_out));
    return out;
}

inline QByteArray pngHeaderOf(quint32 width, quint32 height) {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5));
}

// A PNG of one pixel whose image data goes on, after its only row, with `compressedBytes` of zeros
// compressed about a thousand to one.
inline QByteArray pngInflatingOn(qint64 compressedBytes) {
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray data = deflatedPiece(stream, QByteArray(5, '\0')); // the row's filter and its pixel
    const QByteArray zeros = deflatedPiece(stream, QByteArray(1 << 20, '\0'));
    deflateEnd(&stream);
    data += zeros.repeated(int(compressedBytes / zeros.size()));
    QByteArray png = pngHeaderOf(1, 1);
    for (qsizetype at = 0; at < data.size(); at += 1 << 20)
        png += pngChunk("IDAT", data.mid(at, 1 << 20));
    return png + pngChunk("IEND", QByteArray());
}

// A PNG of one pixel with `chunks` compressed text chunks, each of which inflates to `textBytes`.
inline QByteArray pngWithCompressedText(int chunks, int textBytes) {
    const QByteArray text = qCompress(QByteArray(textBytes, 'a'), 9).mid(4); // the zlib stream alone
    QByteArray png = pngHeaderOf(1, 1);
    for (int i = 0; i < chunks; ++i)
        png += pngChunk("zTXt", "Comment" + QByteArray(1, '\0') + QByteArray(1, '\0') + text);
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray row = deflatedPiece(stream, QByteArray(5, '\0'));
    stream.avail_in = 0;
    QByteArray end(64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(end.data());
    stream.avail_out = uInt(end.size());
    deflate(&stream, Z_FINISH);
    row += end.left(end.size() - int(stream.avail_out));
    deflateEnd(&stream);
    return png + pngChunk("IDAT", row) + pngChunk("IEND", QByteArray());
}

} // namespace ZorivanLorix
