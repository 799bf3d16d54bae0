/*
 * Maps a declared encoding name to the converter's name and decodes bytes under that name into
 * UTF-8 with iconv. oneByteEncoding comes first: it builds its answer from fixed families and a
 * checked number, never from the declared text itself, and decodeToUtf8 takes that answer. Each
 * decoding opens a converter of its own and closes it on every way out.
 */
#include "gui/core/OneByteEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace ZorivanLorix {

namespace {
// The number after `prefix` when `name` is the prefix followed by a number within [first, last].
int numberAfter(const QByteArray& name, const char* prefix, int first, int last) {
    if (!name.startsWith(prefix))
        return -1;
    const QByteArray digits = name.mid(qstrlen(prefix));
    // "1" names -1; "01" does not.
    if (digits.isEmpty() || digits.size() > 4 || digits.startsWith('0'))
        return -1;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    // At most four digits get here: enough for 1258, too few to overflow.
    const int number = digits.toInt();
    return number >= first && number <= last ? number : -1;
}

class Converter {
public:
    // iconv_open takes the target encoding first, then the source.
    explicit Converter(const QByteArray& from) : m_handle(::iconv_open("UTF-8", from.constData())) {}
    ~Converter() {
        if (isOpen())
            ::iconv_close(m_handle);
    }
    // A copy would close the same handle twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    bool isOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_handle; }

private:
    iconv_t m_handle;
};
} // namespace

QByteArray oneByteEncoding(QByteArrayView declared) {
    const QByteArray name = declared.toByteArray().toLower();
    if (name == "us-ascii" || name == "ascii")
        return QByteArrayLiteral("US-ASCII");
    if (name == "latin1")
        return QByteArrayLiteral("ISO-8859-1");
    for (const char* prefix : {"iso-8859-", "iso_8859-", "iso8859-"}) {
        const int part = numberAfter(name, prefix, 1, 16);
        // "iso8859-2" gives "ISO-8859-2"; "iso-8859-12" matches no later prefix either and ends as
        // the empty answer.
        if (part > 0 && part != 12)
            return "ISO-8859-" + QByteArray::number(part);
    }
    for (const char* prefix : {"windows-", "cp"}) {
        // "cp1252" gives "WINDOWS-1252", while "cp1259" is out of range and gives nothing.
        const int page = numberAfter(name, prefix, 1250, 1258);
        if (page > 0)
            return "WINDOWS-" + QByteArray::number(page);
    }
    return QByteArray();
}

bool decodeToUtf8(const QByteArray& converterName, QByteArrayView bytes, QByteArray& utf8) {
    utf8.clear();
    const Converter converter(converterName);
    if (!converter.isOpen())
        return false;
    // Most documents are ASCII but for a few letters: their UTF-8 is hardly longer.
    utf8.reserve(bytes.size() + bytes.size() / 8);
    // iconv's signature wants a non-const pointer, though it only reads the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = std::size_t(bytes.size());
    char chunk[16384];
    bool flushed = false;
    // iconv moves `in` and lowers `inLeft` by what it took, so a full chunk (E2BIG) just means
    // another round from there. Once the input is used up, the flush call runs, repeated until it
    // succeeds, so that nothing held back is lost.
    while (!flushed) {
        char* out = chunk;
        std::size_t room = sizeof chunk;
        std::size_t result = 0;
        if (inLeft > 0) {
            result = ::iconv(converter.handle(), &in, &inLeft, &out, &room);
        } else {
            // A converter that combines a letter with the mark after it (windows-1258) holds the last one.
            result = ::iconv(converter.handle(), nullptr, nullptr, &out, &room);
            flushed = result != std::size_t(-1);
        }
        utf8.append(chunk, out - chunk);
        // Any other error is a byte without a character or a sequence cut short; the part already
        // decoded is dropped, so no caller gets half a text.
        if (result == std::size_t(-1) && errno != E2BIG) {
            utf8.clear();
            return false;
        }
    }
    return true;
}

} // namespace ZorivanLorix
