#include "cli/install/CheckedRoom.h"

#include <algorithm>

#include "cli/core/Constants.h"

namespace ZorivanLorix {

namespace {

struct RoomLeft {
    std::wstring root;
    std::int64_t bytes = 0;
};

// An installation has one or two storages; a restore the same.
std::vector<RoomLeft> g_rooms;

RoomLeft* roomBelow(const std::wstring& root) {
    for (RoomLeft& room : g_rooms)
        if (room.root == root)
            return &room;
    return nullptr;
}

} // namespace

CheckedRoom::~CheckedRoom() {
    for (const std::wstring& root : m_roots)
        g_rooms.erase(std::remove_if(g_rooms.begin(), g_rooms.end(),
                                     [&root](const RoomLeft& room) { return room.root == root; }),
                      g_rooms.end());
}

void CheckedRoom::set(const std::wstring& root, std::int64_t bytes) {
    if (bytes < 0 || root.empty())
        return;
    if (RoomLeft* room = roomBelow(root))
        room->bytes = bytes;
    else
        g_rooms.push_back(RoomLeft{root, bytes});
    if (std::find(m_roots.begin(), m_roots.end(), root) == m_roots.end())
        m_roots.push_back(root);
}

std::int64_t CheckedRoom::forFiles(std::int64_t room) {
    if (room < 0)
        return room;
    return room > spaceSafetyMargin ? room - spaceSafetyMargin : 0;
}

std::int64_t CheckedRoom::left(const std::wstring& root) {
    const RoomLeft* room = roomBelow(root);
    return room ? room->bytes : -1;
}

bool CheckedRoom::take(const std::wstring& root, std::int64_t bytes) {
    RoomLeft* room = roomBelow(root);
    if (!room)
        return true;
    if (bytes > room->bytes)
        return false;
    room->bytes -= bytes;
    return true;
}

} // namespace ZorivanLorix
