#pragma once
// Plays the local user who can write a device's folder: at the moment a change below that folder has
// passed its checks and before it is made (platform::setEntryCheckedHook), the folder is moved aside and
// a link to a folder elsewhere (the victim's) takes its name. Whatever the change does then shows whether
// it still acts by the name it checked or in the folder it reached. No timing: the hook runs in the
// changing thread itself.

#include "platform/Platform.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace ZorivanLorix {
namespace harness {

class SwapFolderAtCheck {
public:
    // Names the folder to swap for a change at a native path (normal form), or nothing.
    using Chooser = std::function<std::string(const std::string& native)>;

    // On the first change of `kind` at `folder` or below it (native paths), `folder` (when it is there)
    // becomes `folder` + ".aside" and a link to `target` stands in its place.
    SwapFolderAtCheck(const std::string& folder, std::string target, platform::EntryChange kind)
        : SwapFolderAtCheck(below(folder), std::move(target), kind) {}
    // The same for the folder `choose` names for the first change of `kind` it names one for.
    SwapFolderAtCheck(Chooser choose, std::string target, platform::EntryChange kind)
        : m_choose(std::move(choose)), m_target(std::move(target)), m_kind(kind) {
        platform::setEntryCheckedHook(
            [this](platform::EntryChange change, const std::string& native) { checked(change, native); });
    }
    ~SwapFolderAtCheck() { platform::setEntryCheckedHook(nullptr); }
    SwapFolderAtCheck(const SwapFolderAtCheck&) = delete;
    SwapFolderAtCheck& operator=(const SwapFolderAtCheck&) = delete;

    // Whether the swap took place (a change of the kind came by).
    bool swapped() const { return m_swapped; }

    static std::string normal(const std::string& path) {
        std::string text = std::filesystem::path(path).lexically_normal().string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return text;
    }

private:
    static Chooser below(const std::string& folder) {
        return [top = normal(folder)](const std::string& path) {
            const bool inside = path == top || path.compare(0, top.size() + 1, top + "/") == 0;
            return inside ? top : std::string();
        };
    }
    void checked(platform::EntryChange change, const std::string& native) {
        if (m_swapped || change != m_kind)
            return;
        const std::string folder = m_choose(normal(native));
        if (folder.empty())
            return;
        m_swapped = true;
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(folder, ignored)))
            std::filesystem::rename(folder, folder + ".aside", ignored);
        std::filesystem::create_directory_symlink(m_target, folder, ignored);
    }

    Chooser m_choose;
    std::string m_target;
    platform::EntryChange m_kind;
    bool m_swapped = false;
};

} // namespace harness
} // namespace ZorivanLorix
