#pragma once
// Makes room on the primary storage by moving one map to the storage card: the map that is larger than
// the room missing, fits on the card with the safety margin to spare, and is the smallest such map. The
// map keeps its place relative to the storage root, goes through a hidden temporary folder on the card,
// and its registration in the device's updates.xml names the card as its install location afterwards.
// Reports no status: the outcome is a log line and the result.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

// The folder a map goes through on the card, and the name of the partial copy in it.
inline constexpr wchar_t mapTemporaryFileName[] = L"temp_file_incomplete";

class MapMover {
public:
    // `sizeLimit`: a chosen map must be larger than this many bytes.
    MapMover(const std::wstring& primaryRoot, const std::wstring& cardRoot, std::int64_t sizeLimit);

    // The full path of the map to move, or empty.
    std::wstring findMapOnPrimary();
    // 0 when a map was moved, -1 otherwise (the map then stays on the primary storage and the card holds
    // no leftovers).
    int moveMap();
    // Ends the mover's use: logs, forgets the roots and the limit.
    void reset();

private:
    std::wstring findOptimalMap(const std::wstring& folder);
    void updateMapEntry(const std::wstring& mapPath);
    // The map copied into the hidden folder on the card and moved from there to `destination`, the hidden
    // folder removed either way; false after the failure's log.
    bool transferToCard(const std::wstring& mapPath, const std::wstring& destination);

    std::wstring m_primaryRoot;
    std::wstring m_cardRoot;
    std::int64_t m_sizeLimit = -1;
};

} // namespace ZorivanLorix
