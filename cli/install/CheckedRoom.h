#pragma once
// The room a space check found for an installation below a storage root: its free bytes and what the
// installation removes there, less what the check keeps free. Every byte the extraction writes below
// that root is taken from it, so a package that writes more than its description let the check count
// fails before the storage is full, not after. One installation (or the reinstallation of a restore)
// holds it in its run (InstallRun.h); nothing outside that run is held to it.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

class CheckedRoom {
public:
    // `bytes` below `root` (the text the extractions are given as their folder); a negative room (one
    // that was not measured) sets none.
    void set(const std::wstring& root, std::int64_t bytes);

    // The part of a storage's room that its files may take where a check kept only the margin free: what
    // the check found, less the margin (0 at least); a negative room (not measured) stays negative.
    static std::int64_t forFiles(std::int64_t room);
    // What is left below `root`; negative when no room is set there.
    std::int64_t left(const std::wstring& root) const;
    // Takes `bytes` from the room below `root`: false, taking nothing, when they would pass it; true
    // where no room is set.
    bool take(const std::wstring& root, std::int64_t bytes);

private:
    struct RoomLeft {
        std::wstring root;
        std::int64_t bytes = 0;
    };
    RoomLeft* below(const std::wstring& root);
    const RoomLeft* below(const std::wstring& root) const;

    // An installation has one or two storages; a restore the same.
    std::vector<RoomLeft> m_rooms;
};

} // namespace ZorivanLorix
