/*
 * Searches the primary storage for one map to give up, copies it to the card, deletes the original
 * and then changes its registration. moveMap drives the sequence: the search yields a full path,
 * the part below the primary root is joined to the card root, and the transfer goes through a
 * partial copy. The original is deleted only after the sizes of both files agree, and the registry
 * is rewritten after that. The two roots and the size limit are shared by these steps, so reset
 * must come after the move.
 */
#include "cli/install/MapMover.h"

#include <memory>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/UpdatesXml.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

// A text made of separators alone gives an empty one; without that check substr would throw on
// npos.
std::wstring withoutLeadingSeparators(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L"/\\");
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

void removeFileIfThere(const std::wstring& path) {
    File_platformIndependent file(path, false);
    if (file.exists())
        file.remove();
}

// The partial copy lies on the card already, so the final step is a rename on one volume. Where the
// file system refuses that, a copy whose size is checked stands in for it before the partial copy goes.
bool moveOnCard(const std::wstring& from, const std::wstring& to) {
    if (replaceFileByRename(from, to))
        return true;
    if (copyFileBuffered(from, to) != 0)
        return false;
    // Only the sizes are compared, not the contents. On a mismatch the target is removed, so that
    // no short file stays under the map's final name, and the partial copy is left for the caller
    // to remove.
    if (File_platformIndependent(to, false).size() != File_platformIndependent(from, false).size()) {
        removeFileIfThere(to);
        return false;
    }
    removeFileIfThere(from);
    return true;
}

} // namespace

MapMover::MapMover(const std::wstring& primaryRoot, const std::wstring& cardRoot, std::int64_t sizeLimit)
    : m_primaryRoot(primaryRoot), m_cardRoot(cardRoot), m_sizeLimit(sizeLimit) {}

std::wstring MapMover::findOptimalMap(const std::wstring& folder) {
    Directory_new directory(folder);
    if (!directory.exists())
        return std::wstring();
    std::vector<std::wstring> files;
    directory.listFilePaths(false, files);
    const std::int64_t cardRoom = Directory_new(m_cardRoot).availableSpace();
    std::wstring chosen;
    std::int64_t chosenExcess = 0;
    for (const std::wstring& path : files) {
        const std::size_t dot = path.rfind(L'.');
        if (dot == std::wstring::npos || path.compare(dot, std::wstring::npos, mapFileExtension) != 0)
            continue;
        const std::int64_t size = File_platformIndependent(path, false).size();
        // Both bounds are strict: a map exactly as large as the limit is passed over, and so is
        // one that with the margin would fill the card's room exactly.
        if (size <= m_sizeLimit || !(size + spaceSafetyMargin < cardRoom))
            continue;
        const std::int64_t excess = size - m_sizeLimit;
        // The empty path marks that nothing is chosen yet, since the starting excess of 0 would
        // beat every candidate. With a limit of 100 and fitting maps of 90, 300 and 150, 90 is
        // skipped, 300 is taken with an excess of 200, then 150 replaces it with 50. On a tie the
        // first listed stays.
        if (chosen.empty() || excess < chosenExcess) {
            chosen = path;
            chosenExcess = excess;
        }
    }
    return chosen;
}

std::wstring MapMover::findMapOnPrimary() {
    const std::wstring found = findOptimalMap(joinDevicePath(m_primaryRoot, mapFolderPathLowerCase));
    if (!found.empty())
        return found;
    // Reached only when the first folder has no suitable map; the two folders' candidates are
    // never weighed against each other.
    return findOptimalMap(joinDevicePath(m_primaryRoot, mapFolderPath));
}

bool MapMover::transferToCard(const std::wstring& mapPath, const std::wstring& destination) {
    // Hidden by its dot-name; nothing else is needed to keep it out of sight.
    const std::wstring hidden = joinDevicePath(m_cardRoot, temporaryLocationFolderName, PathJoin::slash);
    Directory_new hiddenFolder(hidden, false);
    hiddenFolder.create();
    const std::wstring partial = joinDevicePath(hidden, mapTemporaryFileName, PathJoin::slash);
    if (copyFileBuffered(mapPath, partial) != 0) {
        logLine(L"Transfer map FAIL! Copy error!");
        removeFileIfThere(partial);
        hiddenFolder.remove();
        return false;
    }
    // A rename does not create folders, so the destination's parent has to exist first.
    Directory_new(File_platformIndependent(destination, false).parentPath(), false).create();
    if (!moveOnCard(partial, destination)) {
        logLine(L"Transfer map FAIL! Rename error!");
        removeFileIfThere(partial);
        hiddenFolder.remove();
        return false;
    }
    hiddenFolder.remove();
    return true;
}

int MapMover::moveMap() {
    const std::wstring mapPath = forwardSlashes(findMapOnPrimary());
    const std::wstring root = forwardSlashes(m_primaryRoot);
    if (mapPath.empty() || mapPath.size() < m_primaryRoot.size() ||
        mapPath.compare(0, root.size(), root) != 0) {
        logLine(L"Optimal map NOT FOUND on primary!");
        return -1;
    }
    logLine(L"FOUND map on primary! Path: " + mapPath);

    // With the roots /a and /b, the map /a/maps/x becomes maps/x here and /b/maps/x on the card.
    const std::wstring relative = withoutLeadingSeparators(mapPath.substr(root.size()));
    const std::wstring destination = forwardSlashes(joinDevicePath(m_cardRoot, relative));
    if (!transferToCard(mapPath, destination))
        return -1;
    // The map leaves the primary storage only once its copy on the card is whole.
    if (File_platformIndependent(destination, false).size() !=
        File_platformIndependent(mapPath, false).size()) {
        logLine(L"Transfer map FAIL! Rename error!");
        removeFileIfThere(destination);
        return -1;
    }
    logLine(L"Transfer map SUCCEEDED!");
    File_platformIndependent(mapPath, false).remove();
    updateMapEntry(mapPath);
    return 0;
}

void MapMover::updateMapEntry(const std::wstring& mapPath) {
    auto file = std::make_shared<ClientUpdatesXmlFile>(m_primaryRoot, true);
    if (file->getFilePath().empty())
        return;
    UpdatesXml model(file);
    if (!model.isLoaded())
        return;
    const std::wstring root = forwardSlashes(m_primaryRoot);
    // The key ignores separator style and ASCII letter case: /a/maps/x below the root /a gives
    // MAPS/X, which a registered \Maps\x also matches. The minimum keeps substr within the path
    // when it is shorter than the root.
    const std::wstring key = toUpperAscii(
        withoutLeadingSeparators(forwardSlashes(mapPath).substr(std::min(root.size(), mapPath.size()))));
    // The loop runs over this copy, so the entry it refers to stays usable after its removal from
    // the model.
    const std::vector<UpdateEntry> entries = model.entries();
    if (entries.empty()) {
        logLine(L"No updates etries founded!");
        return;
    }
    for (const UpdateEntry& entry : entries) {
        for (const FileEntry& fileEntry : entry.files()) {
            if (toUpperAscii(withoutLeadingSeparators(forwardSlashes(fileEntry.client()))) != key)
                continue;
            logLine(L"Map entry FOUND in update xml file!");
            // The install location belongs to the whole update, so all files of the entry are
            // registered for the card along with the map. Only the first matching entry is
            // changed.
            model.removeEntry(entry);
            UpdateEntry moved = entry;
            UpdateInfo info = moved.info();
            info.setInstallLocation(storageForContent);
            moved.setInfo(info);
            model.addEntry(moved);
            // The map has left the primary storage: a registry that still places it there would send
            // every later look-up and uninstallation to the wrong storage.
            if (!model.save() || !file->writeBack())
                endOnDeviceWriteFailure(file->deviceFilePath());
            return;
        }
    }
    logLine(L"Map entry NOT FOUND in updates xml file!");
}

void MapMover::reset() {
    logLine(L"MOVE MAP ENDED!");
    m_primaryRoot.clear();
    m_cardRoot.clear();
    m_sizeLimit = -1;
}

} // namespace ZorivanLorix
