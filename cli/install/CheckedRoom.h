#pragma once
// The room a space check found for an installation below a storage root: its free bytes and what the
// installation removes there, less what the check keeps free. Every byte the extraction writes below
// that root is taken from it, so a package that writes more than its description let the check count
// fails before the storage is full, not after.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

// Each object forgets the rooms set through it when it ends.
class CheckedRoom {
public:
    CheckedRoom() = default;
    ~CheckedRoom();
    CheckedRoom(const CheckedRoom&) = delete;
    CheckedRoom& operator=(const CheckedRoom&) = delete;

    // `bytes` below `root` (the text the extractions are given as their folder); a negative room (one
    // that was not measured) sets none.
    void set(const std::wstring& root, std::int64_t bytes);

    // The part of a storage's room that its files may take where a check kept only the margin free: what
    // the check found, less the margin (0 at least); a negative room (not measured) stays negative.
    static std::int64_t forFiles(std::int64_t room);
    // What is left below `root`; negative when no room is set there.
    static std::int64_t left(const std::wstring& root);
    // Takes `bytes` from the room below `root`: false, taking nothing, when they would pass it; true
    // where no room is set.
    static bool take(const std::wstring& root, std::int64_t bytes);

private:
    std::vector<std::wstring> m_roots;
};

} // namespace ZorivanLorix
