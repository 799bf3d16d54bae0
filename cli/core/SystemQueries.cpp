/*
 * Answers questions about the machine and the running process by passing them to the platform
 * layer, the C++ library or Boost. Names go out through toUtf8 and answers come back through
 * fromUtf8, so callers deal in wide text, except in runAndCapture, which works on narrow strings
 * throughout. A caught exception or a rejected drive root gives an empty string.
 */
#include "cli/core/SystemQueries.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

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
    // errno is read here, so call this straight after the failing call, before another library
    // call overwrites it.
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
    // With no match, or an empty separator, the whole path is the answer. Otherwise "/opt/x/tool"
    // split at "/" finds index 6 and gives "tool".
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
    // Tested before the cast below, which could cut a wider character down to a byte that looks
    // like a drive letter.
    if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z')))
        return std::wstring();
    platform::VolumeInformation info;
    if (!platform::volumeInformation(static_cast<char>(letter), info))
        return std::wstring();
    return fromUtf8(info.fileSystem);
}

std::string runAndCapture(const std::vector<std::string>& argv) {
    std::string output;
    platform::runProgram(argv, output, false);
    return output;
}

} // namespace ZorivanLorix
