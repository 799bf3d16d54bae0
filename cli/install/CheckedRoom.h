#pragma once
// The room a space check found for an installation below a storage root: its free bytes and what the
// installation removes there, less what the check keeps free. Every byte the extraction writes below
// that root is taken from it, so a package that writes more than its description let the check count
// fails before the storage is full, not after. One installation (or the reinstallation of a restore)
// holds it in its run (InstallRun.h); nothing outside that run is held to it.
//
// That room is a plan: it counts what removals were to give back. Where the check kept a part of the
// storage free and the storage's free room can be measured, the room is also bound by what is there: the
// storage's free room for this process's writes, measured once the removals are done and again whenever
// what was written since the last measurement leaves too little of it, less what the check keeps free. A
// simulated drive whose free room the simulation gives is not measured (what is written there does not move
// it): the plan alone holds there.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

class CheckedRoom {
public:
    // `bytes` below `root` (the text the extractions are given as their folder); a negative room (one
    // that was not measured) sets none. With `kept` (0 or more), what the check keeps free of the storage's
    // free room, the storage is measured as the installation goes, where it can be.
    void set(const std::wstring& root, std::int64_t bytes, std::int64_t kept = -1);

    // The part of a storage's room that its files may take where a check kept only the margin free: what
    // the check found, less the margin (0 at least); a negative room (not measured) stays negative.
    static std::int64_t forFiles(std::int64_t room);
    // What is left below `root`; negative when no room is set there.
    std::int64_t left(const std::wstring& root) const;
    // Takes `bytes` from the room below `root`: false, taking nothing, when they would pass it; true
    // where no room is set.
    bool take(const std::wstring& root, std::int64_t bytes);
    // `bytes` of the room below `root` are not there after all (a removal counted as room that gave none):
    // the room is lowered by them. Whatever then lacks there is a lack of room, not a package larger than
    // it said (lowered).
    void lower(const std::wstring& root, std::int64_t bytes);
    bool lowered(const std::wstring& root) const;
    // What the package's files are to write below `root` in all, as their archives give them.
    void expectWrites(const std::wstring& root, std::int64_t bytes);
    std::int64_t expectedWrites(const std::wstring& root) const;

    // ---- The storage's free room, measured ----
    // The storage's free room is the room a write of ours may take (Directory_new::availableSpace).
    // Whether the storage below `root` is measured.
    bool isMeasured(const std::wstring& root) const;
    // The storage's device (as its file system is known), for a file whose blocks are to count there.
    std::uint64_t deviceOf(const std::wstring& root) const;
    // Measures the storage now: what the files may write below `root`, with `counted` bytes more that the
    // caller is about to free itself: the free room, less what the check keeps free (0 at least). Where the
    // storage is not measured, or cannot be now, -1.
    std::int64_t roomThereNow(const std::wstring& root, std::int64_t counted = 0);
    // How many bytes a file of `bytes` takes out of the storage's free room: rounded up to its allocation
    // unit.
    std::int64_t roomTakenBy(const std::wstring& root, std::int64_t bytes) const;
    // Claims the room of a file of `bytes` below `root` as the storage's free room says: by the last
    // measurement, less what was claimed since, or else by a measurement now. 0 when it fits, and it then
    // counts as written since the measurement (also where the storage is not measured, or cannot be now);
    // else the bytes that lack, nothing claimed.
    std::int64_t claimMeasuredRoom(const std::wstring& root, std::int64_t bytes);
    // Something went below `root` whose room the last measurement does not show: the next file measures
    // again.
    void forgetMeasurement(const std::wstring& root);

private:
    struct RoomLeft {
        std::wstring root;
        std::int64_t bytes = 0;
        bool lowered = false;
        std::int64_t expected = 0;
        // The measured storage: what the check keeps free (negative: not measured), its allocation unit and
        // device, its free room when last measured (negative: not measured yet, or no more to go by) and
        // what was written since.
        std::int64_t kept = -1;
        std::int64_t unit = 0;
        std::uint64_t device = 0;
        std::int64_t lastFree = -1;
        std::int64_t writtenSince = 0;
    };
    RoomLeft* below(const std::wstring& root);
    const RoomLeft* below(const std::wstring& root) const;
    const RoomLeft* measuredRoom(const std::wstring& root) const;

    // An installation has one or two storages; a restore the same.
    std::vector<RoomLeft> m_rooms;
};

} // namespace ZorivanLorix
