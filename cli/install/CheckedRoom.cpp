#include "cli/install/CheckedRoom.h"

#include "cli/core/Constants.h"

namespace ZorivanLorix {

CheckedRoom::RoomLeft* CheckedRoom::below(const std::wstring& root) {
    for (RoomLeft& room : m_rooms)
        if (room.root == root)
            return &room;
    return nullptr;
}

const CheckedRoom::RoomLeft* CheckedRoom::below(const std::wstring& root) const {
    for (const RoomLeft& room : m_rooms)
        if (room.root == root)
            return &room;
    return nullptr;
}

void CheckedRoom::set(const std::wstring& root, std::int64_t bytes) {
    if (bytes < 0 || root.empty())
        return;
    if (RoomLeft* room = below(root))
        room->bytes = bytes;
    else
        m_rooms.push_back(RoomLeft{root, bytes});
}

std::int64_t CheckedRoom::forFiles(std::int64_t room) {
    if (room < 0)
        return room;
    return room > spaceSafetyMargin ? room - spaceSafetyMargin : 0;
}

std::int64_t CheckedRoom::left(const std::wstring& root) const {
    const RoomLeft* room = below(root);
    return room ? room->bytes : -1;
}

bool CheckedRoom::take(const std::wstring& root, std::int64_t bytes) {
    RoomLeft* room = below(root);
    if (!room)
        return true;
    if (bytes > room->bytes)
        return false;
    room->bytes -= bytes;
    return true;
}

} // namespace ZorivanLorix
