#include "platform/Mounts.h"

#include "platform/PathText.h"

#include <sstream>

namespace ZorivanLorix {
namespace platform {
namespace detail {

namespace {

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// mountinfo escapes blanks, tabs, line breaks and backslashes as three octal digits ("\040").
std::string unescapeOctal(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
            isOctal(text[i + 3])) {
            result +=
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool hasReadOnlyOption(const std::string& options) {
    std::istringstream list(options);
    std::string option;
    while (std::getline(list, option, ',')) {
        if (option == "ro") {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<MountEntry> readMounts() {
    std::vector<MountEntry> mounts;
    std::optional<std::string> text = readFile(envOr("LORIX_MOUNTINFO", "/proc/self/mountinfo"));
    if (!text) {
        return mounts;
    }
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) {
            continue;
        }
        // Optional fields end at a lone "-".
        while (fields >> field && field != "-") {
        }
        std::string fileSystem, source, superOptions;
        if (field != "-" || !(fields >> fileSystem >> source)) {
            continue;
        }
        fields >> superOptions;
        MountEntry entry;
        entry.device = device;
        entry.root = unescapeOctal(root);
        entry.mountPoint = unescapeOctal(mountPoint);
        entry.fileSystem = fileSystem;
        entry.source = unescapeOctal(source);
        entry.readOnly = hasReadOnlyOption(options) || hasReadOnlyOption(superOptions);
        mounts.push_back(entry);
    }
    return mounts;
}

const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : mounts) {
        std::string point = normalAbsolute(entry.mountPoint);
        if (isWithin(path, point) && (!best || point.size() >= normalAbsolute(best->mountPoint).size())) {
            best = &entry;
        }
    }
    return best;
}

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix
