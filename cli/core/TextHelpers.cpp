/*
 * Converts text between wide strings, UTF-8, Base64 and numbers, edits it, and puts the back end's
 * questions to the platform layer. Most system and path calls follow one route: a wide argument
 * goes through toUtf8, the platform function works on narrow text, and fromUtf8 widens what comes
 * back if the caller wants wide text. Number parsing shares one template that clamps instead of
 * overflowing. The folder setters store process-wide values that their getters and
 * uniqueTempFilePath read, so they have to run before those readers.
 */
#include "cli/core/TextHelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <utf8.h>

#include "platform/Platform.h"

namespace ZorivanLorix {

// ---- Process-wide values ----

std::string workFolderName;
bool useSharedMemory = true;
std::wstring programFileName;

namespace {
// Plain variables without a lock: set them before other threads read them. The getters further
// down return copies, so a caller's text doesn't change when a folder is set again.
std::wstring g_userTempRoot;
std::wstring g_tempFolder;
std::wstring g_backupFolder;

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Padding counts as zero bits, so a padded group passes the alphabet check and can be joined;
    // base64Decode then looks at the characters themselves to see how many bytes are real.
    if (c == '=')
        return 0;
    return -1;
}

std::wstring widenAscii(const char* text) {
    std::wstring result;
    // The step through unsigned char keeps a byte above 127 from being sign-extended into a
    // negative or huge wide character.
    for (const char* p = text; *p; ++p)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return result;
}

bool isValidCodePoint(wchar_t c) {
    // The unsigned cast turns a negative wchar_t into a value far above 0x10FFFF, so the single
    // upper bound rejects it too.
    const auto value = static_cast<std::uint32_t>(c);
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Decimal conversion of the C library ("%d", strtol): leading blanks, sign, digits; out-of-range
// values are clamped rather than left undefined.
template <typename Int, typename Char> Int parseLeadingNumber(const Char* text) {
    const Char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulate as a negative number so that the minimum value is representable.
    Int value = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const Int digit = static_cast<Int>(*p - '0');
        if (!overflow) {
            // Tests before multiplying, since signed overflow is undefined. For int, -214748364
            // followed by 8 still fits and gives -2147483648, while a following 9 makes the bound
            // -214748363 and sets the flag.
            if (value < (std::numeric_limits<Int>::min() + digit) / 10)
                overflow = true;
            else
                value = value * 10 - digit;
        }
    }
    if (overflow)
        return negative ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    if (negative)
        return value;
    // The minimum has no positive counterpart, so "2147483648" read as int becomes 2147483647
    // here. Text without digits arrives with value 0 and gives 0.
    return value == std::numeric_limits<Int>::min() ? std::numeric_limits<Int>::max() : -value;
}
} // namespace

// ---- Base64 and UTF-8 ----

int base64Decode(const std::string& text, std::vector<unsigned char>& out, int& count) {
    out.clear();
    count = 0;
    const std::size_t length = text.size();
    for (std::size_t i = 0;; i += 4) {
        // This is the only way to a result of 0, and only at the start of a group. Ordinary ends,
        // padding and empty input included, return -1, so the result doesn't tell success from
        // failure; count and out hold what was decoded.
        if (i < length && static_cast<unsigned char>(text[i]) == 0xFF)
            return 0;
        int values[4];
        for (std::size_t k = 0; k < 4; ++k) {
            // An index past the end counts as an invalid character, so once all four values pass,
            // the reads of text[i + 2] and text[i + 3] below are in range.
            values[k] = i + k < length ? base64Value(static_cast<unsigned char>(text[i + k])) : -1;
            if (values[k] < 0)
                return -1; // outside the alphabet, the end included: a cut group writes nothing
        }
        const std::uint32_t joined =
            (static_cast<std::uint32_t>(values[0]) << 18) | (static_cast<std::uint32_t>(values[1]) << 12) |
            (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
        out.push_back(static_cast<unsigned char>(joined >> 16));
        // "QQ==" joins to 0x410000 and yields the one byte 0x41; "QUI=" joins to 0x414200 and
        // yields 0x41 and 0x42. Nothing after a padded group is read.
        if (text[i + 2] == '=') {
            count += 1;
            return -1;
        }
        out.push_back(static_cast<unsigned char>((joined >> 8) & 0xFF));
        if (text[i + 3] == '=') {
            count += 2;
            return -1;
        }
        out.push_back(static_cast<unsigned char>(joined & 0xFF));
        count += 3;
    }
}

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    result.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        // rest tells how many real bytes the group has; missing ones stay zero bits and their
        // characters become "=". The bytes 0x41 0x42 form 0x414200, giving the indexes 16, 20 and
        // 8 and the text "QUI=".
        const std::size_t rest = length - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (rest > 2)
            group |= bytes[i + 2];
        result.push_back(alphabet[(group >> 18) & 63]);
        result.push_back(alphabet[(group >> 12) & 63]);
        result.push_back(rest > 1 ? alphabet[(group >> 6) & 63] : '=');
        result.push_back(rest > 2 ? alphabet[group & 63] : '=');
    }
    return result;
}

std::string base64Encode(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string toUtf8(const std::wstring& text) {
    // A code point no UTF-8 sequence can carry (a surrogate, or beyond U+10FFFF) ends the text, as an
    // invalid sequence does in the other direction.
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        // utf8::append throws on such a code point, so the loop must stop before handing it over.
        // What was converted so far is still returned.
        if (!isValidCodePoint(c))
            break;
        utf8::append(static_cast<std::uint32_t>(c), std::back_inserter(result));
    }
    return result;
}

std::string toUtf8Chars(const wchar_t* text) {
    return text ? toUtf8(std::wstring(text)) : std::string();
}

std::wstring fromUtf8(const std::string& text) {
    // utf8to32 throws on malformed input, so it is given only the valid part in front of this
    // position. Text that starts with a bad byte gives an empty result.
    const auto end = utf8::find_invalid(text.begin(), text.end());
    std::wstring result;
    result.reserve(static_cast<std::size_t>(end - text.begin()));
    utf8::utf8to32(text.begin(), end, std::back_inserter(result));
    return result;
}

std::wstring fromUtf8Chars(const char* text) {
    return text ? fromUtf8(std::string(text)) : std::wstring();
}

std::wstring decodeParameter(const std::string& base64Text) {
    std::vector<unsigned char> bytes;
    int count = 0;
    // The result is ignored because a normal end also returns -1. On every return count equals the
    // size of bytes, so the range below stays inside the vector even when decoding stopped early.
    base64Decode(base64Text, bytes, count);
    return fromUtf8(std::string(bytes.begin(), bytes.begin() + count));
}

// ---- Numbers ----

int parseInt(const std::wstring& text) {
    // The parser needs a terminating zero, which c_str supplies; a zero inside the text therefore
    // ends the number as well.
    return parseLeadingNumber<int>(text.c_str());
}
int parseNarrowInt(const std::string& text) {
    return parseLeadingNumber<int>(text.c_str());
}
std::int64_t parseInt64(const std::wstring& text) {
    return parseLeadingNumber<std::int64_t>(text.c_str());
}
std::int64_t parseNarrowInt64(const std::string& text) {
    return parseLeadingNumber<std::int64_t>(text.c_str());
}

std::wstring formatInt(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return widenAscii(buffer);
}

std::wstring formatIntDecimal(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return widenAscii(buffer);
}

std::wstring formatInt64(std::int64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return widenAscii(buffer);
}

std::wstring formatDouble(double value) {
    // "%f" writes out every digit before the point: the largest double needs 309 of them plus the
    // fraction, which fits here but would be cut in the 32 characters used for integers.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return widenAscii(buffer);
}

std::wstring formatDecimal2(double bytes) {
    char buffer[512];
    // Divides by 1024 * 1024, so 1572864 bytes are written as 1.50.
    std::snprintf(buffer, sizeof buffer, "%.2f", bytes / 1048576.0);
    return widenAscii(buffer);
}

// ---- Text ----

std::wstring trimQuotes(const std::wstring& text) {
    const auto strip = [](wchar_t c) { return c == L'"' || c == L'\'' || c == L' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Any mix of quotes and blanks goes, paired or not, and those between other characters stay.
    // The begin < end test stops the scan when nothing else is left.
    while (begin < end && strip(text[begin]))
        ++begin;
    while (end > begin && strip(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void trimWhitespace(std::wstring& text) {
    std::size_t begin = 0;
    while (begin < text.size() && (text[begin] == L' ' || text[begin] == L'\t'))
        ++begin;
    std::size_t end = text.size();
    // A newline is dropped at the end only; one at the front stays and also shields the blanks
    // behind it.
    while (end > begin && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\n'))
        --end;
    text = text.substr(begin, end - begin);
}

int splitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& parts) {
    int added = 0;
    std::size_t start = 0;
    for (;;) {
        // Each separator closes one field, so "a,,b" gives three and a trailing separator adds an
        // empty last one. The return value counts only the fields added here, not what parts held
        // before.
        const std::size_t found = text.find(separator, start);
        std::wstring field =
            text.substr(start, found == std::wstring::npos ? std::wstring::npos : found - start);
        trimWhitespace(field);
        parts.push_back(field);
        ++added;
        if (found == std::wstring::npos)
            return added;
        start = found + 1;
    }
}

void toBackslashes(std::wstring& text) {
    for (wchar_t& c : text) {
        if (c == L'/')
            c = L'\\';
    }
}

std::wstring forwardSlashes(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\\')
            c = L'/';
    }
    return text;
}

std::wstring toUpperAscii(const std::wstring& text) {
    std::wstring result = text;
    for (wchar_t& c : result) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return result;
}

// ---- System ----

std::wstring createGuidString() {
    try {
        boost::uuids::random_generator generator;
        return fromUtf8(boost::uuids::to_string(generator()));
    } catch (...) {
        return std::wstring();
    }
}

std::wstring systemErrorText(int code) {
    try {
        return fromUtf8(std::system_category().message(code));
    } catch (...) {
        return std::wstring();
    }
}

std::wstring lastErrorText() {
    // Call this before anything else that may set errno, or the text describes a different
    // failure.
    return systemErrorText(errno);
}

std::wstring environmentVariable(const std::wstring& name) {
    return fromUtf8(platform::environmentVariable(toUtf8(name)));
}

std::wstring moduleFileName() {
    return fromUtf8(platform::programPath());
}

std::wstring exeFileName(const std::wstring& separator) {
    const std::wstring path = moduleFileName();
    // Linux paths use "/": a caller that splits at "\" means "at the last separator".
    std::size_t last = std::wstring::npos;
    if (separator == L"\\" || separator == L"/")
        last = path.find_last_of(L"\\/");
    else if (!separator.empty())
        last = path.rfind(separator);
    // An empty separator also ends up here and returns the full path. Adding separator.size()
    // below skips the whole separator, even one of several characters.
    if (last == std::wstring::npos)
        return path;
    return path.substr(last + separator.size());
}

std::wstring readRegistryString(const std::wstring& valueName) {
    return fromUtf8(platform::installerValue(toUtf8(valueName)));
}

bool isProcessRunning(const std::wstring& programFileName) {
    return platform::isProcessRunning(toUtf8(programFileName));
}

std::wstring volumeFileSystemName(const std::wstring& root) {
    if (root.size() < 2 || root[1] != L':')
        return std::wstring();
    const wchar_t letter = root[0];
    // Limits the letter to ASCII before it is narrowed to char; the length test above has already
    // made root[0] and root[1] readable.
    if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z')))
        return std::wstring();
    platform::VolumeInformation info;
    if (!platform::volumeInformation(static_cast<char>(letter), info))
        return std::wstring();
    return fromUtf8(info.fileSystem);
}

std::string runAndCapture(const std::vector<std::string>& argv) {
    std::string output;
    // Only the collected output reaches the caller, so an empty result doesn't say whether the
    // program failed or just printed nothing.
    platform::runProgram(argv, output, false);
    return output;
}

// ---- Work folders ----

std::wstring userTempRoot() {
    return g_userTempRoot;
}
void setUserTempRoot(const std::wstring& path) {
    g_userTempRoot = path;
}
std::wstring tempFolder() {
    return g_tempFolder;
}
void setTempFolder(const std::wstring& path) {
    g_tempFolder = path;
}
std::wstring backupFolder() {
    return g_backupFolder;
}
void setBackupFolder(const std::wstring& path) {
    g_backupFolder = path;
}

std::wstring uniqueTempFilePath() {
    // Uses the folder stored by setTempFolder, not the system's, and only makes up a name: no file
    // is created.
    return g_tempFolder + L"/" + createGuidString();
}

std::wstring systemTempFolder() {
    return fromUtf8(platform::tempFolder());
}

std::wstring workFolderPath() {
    // Without a temp folder there is no work folder: never one at the root.
    const std::wstring temp = systemTempFolder();
    // Callers have to expect an empty path here; going on would produce "/" plus the folder name,
    // directly under the root.
    if (temp.empty())
        return std::wstring();
    return temp + L"/" + fromUtf8(workFolderName);
}

// ---- Paths ----

std::string nativePath(const std::wstring& path) {
    return platform::nativePath(toUtf8(path));
}

std::string nativePathOfExisting(const std::wstring& path) {
    std::string native;
    // native starts out empty, so a conversion that writes nothing gives the caller an empty path.
    platform::toNativePathOfExisting(toUtf8(path), native);
    return native;
}

std::string nativeEntryPath(const std::wstring& path) {
    std::string native;
    platform::toNativeEntryPath(toUtf8(path), native);
    return native;
}

bool isTrustedWorkPath(const std::string& native) {
    struct stat info;
    // lstat examines the entry itself, where stat would follow a link and report its target. Only
    // ENOENT counts as missing; after another error, such as a denied search of the folder, the
    // owner is unknown and the answer is false.
    if (::lstat(native.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return false;
    // The effective user is compared because files this process creates normally belong to that
    // user.
    return info.st_uid == ::geteuid();
}

} // namespace ZorivanLorix
