// The room an installation has below each storage root: the space check's plan, bound by the storage's
// free room as measured (CheckedRoom.h).

#include "cli/install/CheckedRoom.h"

#include <algorithm>

#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// The search compares the root's text exactly, so two spellings of one folder count as two rooms.
// The pointer goes into m_rooms and is valid only until set() adds another root.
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

// Both conditions matter: a plan set without `kept` is not measured, and a storage without an
// allocation unit would make roomTakenBy divide by zero.
const CheckedRoom::RoomLeft* CheckedRoom::measuredRoom(const std::wstring& root) const {
    const RoomLeft* room = below(root);
    return room && room->kept >= 0 && room->unit > 0 ? room : nullptr;
}

void CheckedRoom::set(const std::wstring& root, std::int64_t bytes, std::int64_t kept) {
    if (bytes < 0 || root.empty())
        return;
    RoomLeft* room = below(root);
    // A root set again keeps its record: bytes and kept are replaced, while the lowered mark, the
    // expected writes and the last measurement stay.
    if (!room)
        room = &m_rooms.emplace_back(RoomLeft{root});
    room->bytes = bytes;
    room->kept = kept;
    if (kept < 0)
        return;
    // A drive whose free room the simulation gives has no unit: what is written there does not move it.
    room->unit = platform::allocationUnit(toDiskName(root));
    platform::EntryLook look;
    platform::lookThroughEntry(toDiskName(root), look);
    room->device = look.device;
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
    // A file that takes exactly what is left still fits and leaves 0.
    if (bytes > room->bytes)
        return false;
    room->bytes -= bytes;
    return true;
}

void CheckedRoom::lower(const std::wstring& root, std::int64_t bytes) {
    RoomLeft* room = below(root);
    if (!room || bytes <= 0)
        return;
    // The room stops at 0, since a negative value would read in left() as no room set.
    room->bytes = room->bytes > bytes ? room->bytes - bytes : 0;
    room->lowered = true;
}

bool CheckedRoom::lowered(const std::wstring& root) const {
    const RoomLeft* room = below(root);
    return room && room->lowered;
}

void CheckedRoom::expectWrites(const std::wstring& root, std::int64_t bytes) {
    if (RoomLeft* room = below(root))
        room->expected = bytes;
}

std::int64_t CheckedRoom::expectedWrites(const std::wstring& root) const {
    const RoomLeft* room = below(root);
    return room ? room->expected : 0;
}

bool CheckedRoom::isMeasured(const std::wstring& root) const {
    return measuredRoom(root) != nullptr;
}

std::uint64_t CheckedRoom::deviceOf(const std::wstring& root) const {
    const RoomLeft* room = measuredRoom(root);
    return room ? room->device : 0;
}

std::int64_t CheckedRoom::roomThereNow(const std::wstring& root, std::int64_t counted) {
    if (!measuredRoom(root))
        return -1;
    // measuredRoom has just found this root, so below() cannot return null here.
    RoomLeft& room = *below(root);
    const std::int64_t free = Directory_new(root).availableSpace();
    // A failed measurement is stored too: its negative value makes the next claim measure again.
    // `counted` goes only into the result, never into lastFree.
    room.lastFree = free;
    room.writtenSince = 0;
    if (free < 0)
        return -1;
    // With 1000 free, 200 counted and 300 kept the result is 900; with 100 free and nothing
    // counted it is 0, not -200.
    return std::max<std::int64_t>(0, free + counted - room.kept);
}

std::int64_t CheckedRoom::roomTakenBy(const std::wstring& root, std::int64_t bytes) const {
    const RoomLeft* room = measuredRoom(root);
    if (!room || bytes <= 0)
        return bytes;
    // With a unit of 4096, 5000 bytes take 8192 and 4096 bytes take 4096.
    return (bytes + room->unit - 1) / room->unit * room->unit;
}

std::int64_t CheckedRoom::claimMeasuredRoom(const std::wstring& root, std::int64_t bytes) {
    if (!measuredRoom(root))
        return 0;
    RoomLeft& room = *below(root);
    const std::int64_t takes = roomTakenBy(root, bytes);
    // It reads the record anew at each call, so the same test holds after a new measurement. With
    // lastFree 10000, writtenSince 4096 and kept 2000, a file taking 8192 lacks 4288.
    const auto lack = [&] { return takes - (room.lastFree - room.writtenSince - room.kept); };
    if (room.lastFree < 0 || lack() > 0)
        roomThereNow(root);
    // A storage that cannot be measured now has nothing to go by: its writes tell.
    if (room.lastFree >= 0 && lack() > 0)
        return lack();
    room.writtenSince += takes;
    return 0;
}

void CheckedRoom::forgetMeasurement(const std::wstring& root) {
    // writtenSince can stay as it is: the negative lastFree makes the next claim measure first,
    // which sets it to 0.
    if (RoomLeft* room = below(root))
        room->lastFree = -1;
}

} // namespace ZorivanLorix
