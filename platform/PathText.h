#pragma once
// Small text and file helpers shared by the platform layer's sources. Internal to platform/.

#include <cstdint>
#include <optional>
#include <string>

namespace ZorivanLorix {
namespace platform {
namespace detail {

// The variable's value; empty when it is unset or empty.
std::string env(const char* name);
// The variable's value, or `fallback` when it is unset or empty.
std::string envOr(const char* name, const std::string& fallback);

// "\" turned into "/".
std::string forwardSlashes(std::string path);
// An absolute, lexically normal form: "." and empty components dropped, ".." applied (never above "/"),
// no trailing "/". A relative path is taken from the current folder first.
std::string normalAbsolute(const std::string& path);
// True when `path` is `folder` or lies below it; both in normalAbsolute form.
bool isWithin(const std::string& path, const std::string& folder);
// The final component of a path ("" for "/").
std::string baseName(const std::string& path);

bool isDirectory(const std::string& path);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// The first line of a file without its line break (sysfs attributes); empty when unreadable.
std::string readLine(const std::string& path);
// The target of a symbolic link; empty when the path is no link.
std::string readLink(const std::string& path);

std::string lowerAscii(std::string text);
std::string upperAscii(std::string text);
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b);

// A decimal 64-bit number filling the whole text.
std::optional<std::int64_t> parseInt64(const std::string& text);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix
