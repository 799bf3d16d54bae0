#pragma once
// Legal pictures of a few megabytes that cost their decoder far more than their size says, as a server, a
// page or a device could hand them over: a PNG whose compressed data inflates on for gigabytes after its
// last row, one of compressed text chunks that inflate to gigabytes, and a GIF whose codes form one chain;
// and a PNG whose reader warns of each of its chunks. Made with zlib (link ZLIB::ZLIB).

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

// A PNG of one pixel with `chunks` text chunks whose checksums are wrong: its reader warns of each one
// and passes it over.
inline QByteArray pngWarningOfEachChunk(int chunks) {
    const QByteArray text("tEXtComment\0hello", 17);
    const QByteArray bad = bigEndian(quint32(text.size() - 4)) + text + bigEndian(crc32Of(text) ^ 1u);
    QByteArray png = pngHeaderOf(1, 1) + bad.repeated(chunks);
    return png + pngChunk("IDAT", qCompress(QByteArray(5, '\0'), 9).mid(4)) + pngChunk("IEND", QByteArray());
}

// The codes of a GIF's image data, packed as the format packs them: the lowest bit first.
class GifCodes {
public:
    void put(int code, int width) {
        m_bits |= quint64(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes += char(m_bits & 0xFF);
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray bytes() const { return m_count > 0 ? m_bytes + char(m_bits & 0xFF) : m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    quint64 m_bits = 0;
    int m_count = 0;
};

// A GIF whose header claims width x height pixels and whose codes, about `codeBytes` of them, form one
// chain: a pixel of colour `colour`, then each code names the entry the decoder is about to make (its last
// one and that one's first pixel), so that each stands for one pixel more than the one before, up to the
// table's 4,096 entries; then the last, of 3,839 pixels, over and over. A decoder walks each code's chain
// to its start: 2 MB of such codes cost it billions of steps, whatever the picture's size.
inline QByteArray gifOfOneChain(quint16 width, quint16 height, int codeBytes, quint8 colour = 0) {
    const auto little = [](quint16 value) { return QByteArray(1, char(value & 0xFF)) + char(value >> 8); };
    QByteArray gif = QByteArray("GIF89a") + little(width) + little(height) + QByteArray("\xF7\x00\x00", 3);
    for (int index = 0; index < 256; ++index)
        gif += QByteArray(3, char(index));
    gif +=
        QByteArray("\x2C", 1) + little(0) + little(0) + little(width) + little(height) + QByteArray(1, '\0');
    constexpr int kClear = 256;
    constexpr int kLast = 4095;
    GifCodes codes;
    int codeWidth = 9;
    codes.put(kClear, codeWidth);
    codes.put(colour, codeWidth);
    // The decoder's next entry is `next`; the codes grow a bit wider once the entries reach their end.
    for (int next = kClear + 2; next <= kLast; ++next) {
        codes.put(next, codeWidth);
        if (next + 1 == 1 << codeWidth && codeWidth < 12)
            ++codeWidth;
    }
    while (codes.size() < codeBytes)
        codes.put(kLast, codeWidth);
    codes.put(kClear + 1, codeWidth); // the end
    const QByteArray data = codes.bytes();
    gif += QByteArray(1, '\x08'); // the codes' least width, less one
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size()) + block;
    }
    return gif + QByteArray("\x00\x3B", 2);
}

} // namespace ZorivanLorix
