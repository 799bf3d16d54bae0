/*
 * Turns paths, environment values, small files and number text into plain values for the rest of
 * the platform layer. No state is kept between calls, and failure comes back as an empty string,
 * false or nullopt. Path comparison takes two steps: normalAbsolute first brings both paths into
 * one lexical form, then isWithin compares them as text, so its answer holds only for paths
 * prepared that way.
 */
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

std::string env(const char* name) {
    // getenv returns null for an unset name, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string envOr(const char* name, const std::string& fallback) {
    std::string value = env(name);
    return value.empty() ? fallback : value;
}

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

namespace {
// An absolute path with no empty, "." or ".." component and no trailing separator is its own normal
// form: every resolution of a copy asks for one, most often of such a path.
bool isNormalAbsolute(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == '/')
        return false;
    // Each pass checks one component: "/a//b" yields "a", then a length of 0, which refuses it.
    // The zero test comes first, so path[start] is read only for a non-empty component.
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::size_t length = end - start;
        if (length == 0 || (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.'))))
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

// Purely textual: links are not looked up, so "/link/.." becomes "/" wherever the link leads. For
// example, "/a/./b/../c" collects a and b, drops b, adds c and gives "/a/c".
std::string normalAbsolute(const std::string& path) {
    if (isNormalAbsolute(path))
        return path;
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::vector<char> buffer(4096);
        const char* cwd = ::getcwd(buffer.data(), buffer.size());
        // When getcwd fails, a relative path is taken from "/"; the doubled separator this leaves
        // vanishes below as an empty component.
        full = std::string(cwd ? cwd : "/") + "/" + full;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t end = full.find('/', start);
        if (end == std::string::npos) {
            end = full.size();
        }
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += "/" + part;
    }
    return result.empty() ? "/" : result;
}

bool isWithin(const std::string& path, const std::string& folder) {
    // "/" already ends in the separator that the general test expects after the folder, so it
    // needs its own case.
    if (folder == "/") {
        return !path.empty() && path[0] == '/';
    }
    // The character after the prefix must be a separator: "/mnt/ab" starts with "/mnt/a" but has
    // 'b' at index 6, so it is not within it.
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

std::string baseName(const std::string& path) {
    std::string trimmed = path;
    // Stops at one character so that "/" survives; the cut after its slash then gives the empty
    // name.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    std::size_t slash = trimmed.rfind('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return name == "/" ? std::string() : name;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Only a failed open gives nullopt; an empty file gives an empty string.
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

std::string readLink(const std::string& path) {
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target silently and adds no terminator, so a result that fills the
    // buffer may be incomplete and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::string();
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 characters stay
        // intact.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::optional<std::int64_t> parseInt64(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // "12x" stops at 'x' and is refused, as is 9223372036854775808, one above the range; leading
    // blanks and a sign are accepted by strtoll.
    if (errno != 0 || end == text.c_str() || *end != '\0') {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix
