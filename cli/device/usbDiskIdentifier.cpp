/*
 * Finds the vendor's volumes by going through the whole device tree once, depth first, in the
 * constructor. A node with a drive letter is tested by its own and its parent's identifier; a
 * match becomes a DiskInfo with either its internal or its external fields filled, and
 * mergeDiskInfo() joins it to the record of the same device or adds a new one. The questions about
 * drives are then answered from those records alone, so a drive plugged in or removed later is not
 * noticed until a new object is made. Ejecting does not use the records but asks the platform
 * directly.
 */
#include "cli/device/usbDiskIdentifier.h"

#include <cstdio>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/PathText.h"
#include "cli/core/Utf8Text.h"
#include "platform/Devices.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

constexpr unsigned kFailCriticalErrors = 0x0001; // SEM_FAILCRITICALERRORS
constexpr wchar_t kVendorWord[] = L"ZORIVAN";
constexpr int kEjectTries = 3;
constexpr unsigned kEjectRetryPauseMs = 500;

// The walk's trace goes to standard output, where it stays in order with the documents echoed there.
void trace(const char* text) {
    std::fputs(text, stdout);
}

} // namespace

bool matchesDriveLetter(const std::wstring& drive, const std::wstring& letter) {
    // The comparison is case-sensitive: a stored "E" matches "E:" but not "e:". An empty letter
    // matches nothing, which keeps unset DiskInfo fields from matching an empty drive.
    return !letter.empty() && (drive == letter || drive == letter + L":" || drive == letter + L":\\");
}

void usbDiskIdentifier::vendorAndLun(const std::wstring& deviceId, bool windows7Mode, bool& isVendor,
                                     int& lun) {
    // Both results are set before any return, so an identifier without the word leaves false and
    // -1 rather than the caller's old values.
    isVendor = false;
    lun = -1;
    const std::size_t at = deviceId.find(kVendorWord);
    // An identifier that starts with the word is no USB storage identifier of the maker's.
    if (at == std::wstring::npos || at == 0)
        return;
    isVendor = true;
    // The LUN is looked for only behind the vendor word, as a digit between "&" and "#"; "&0#" is
    // tried first and wins if both occur. With neither, the identifier still counts as the
    // vendor's but its LUN stays -1.
    if (windows7Mode) {
        if (deviceId.find(L"&0#", at) != std::wstring::npos)
            lun = 0;
        else if (deviceId.find(L"&1#", at) != std::wstring::npos)
            lun = 1;
        return;
    }
    // Here the last character alone decides: an identifier ending in "&1" gives 1, one ending in
    // "&0" or a bare "&" gives 0, and other endings leave -1. The text cannot be empty, since the
    // word was found in it.
    const wchar_t last = deviceId.back();
    if (last == L'&' || last == L'0')
        lun = 0;
    else if (last == L'1')
        lun = 1;
}

bool usbDiskIdentifier::sameDeviceByRevision(const std::wstring& a, const std::wstring& b) {
    static const std::wstring revision = L"&REV_";
    const std::size_t inA = a.find(revision);
    const std::size_t inB = b.find(revision);
    if (a.empty() || b.empty() || inA == std::wstring::npos || inB == std::wstring::npos)
        return false;
    // Both texts are followed from just behind "&REV_" to their first difference; what stands
    // before the revision is not compared.
    std::size_t i = inA + revision.size();
    std::size_t j = inB + revision.size();
    wchar_t last = 0;
    while (i < a.size() && j < b.size() && a[i] == b[j]) {
        last = a[i];
        ++i;
        ++j;
    }
    // For "&REV_1.0&0#" and "&REV_1.0&1#" the walk stops at 0 against 1 with "&" as the last
    // common character and "#" next in both, so they match. Two equal identifiers run to the end
    // without a difference and give false.
    return last == L'&' && i + 1 < a.size() && j + 1 < b.size() && a[i + 1] == L'#' && b[j + 1] == L'#';
}

usbDiskIdentifier::usbDiskIdentifier(const std::wstring& internalDriveHint, bool windows7Mode)
    : m_windows7Mode(windows7Mode) {
    trace("Disk identification start!!!!!!\n");
    // A drive without a readable medium must not stop the walk with a question to the user.
    platform::setErrorMode(kFailCriticalErrors);

    const platform::DeviceTree tree = platform::deviceTree();
    std::uint32_t handle = tree.root();
    if (handle == 0) {
        std::fflush(stdout);
        return;
    }
    // Kept for the "Indent" line of the trace only; the walk itself does not depend on it.
    int depth = 1;
    for (;;) {
        const platform::DeviceNode* node = tree.node(handle);
        if (node && node->drive) {
            const std::string drive = std::string(1, node->drive) + ":";
            const std::uint32_t parent = tree.parent(handle);
            // This node is the key by which volumes are merged outside windows7 mode.
            const std::uint32_t grandParent = tree.parent(parent);
            const platform::DeviceNode* parentNode = tree.node(parent);
            const std::wstring ownId = fromUtf8(node->id);
            const std::wstring parentId = parentNode ? fromUtf8(parentNode->id) : std::wstring();

            std::printf("\n\nProcessing drive: %s\n", drive.c_str());
            std::printf("Device id: %d\n", static_cast<int>(handle));
            std::printf("Indent: %d\n", depth);
            std::printf("Parent id: %d\n", static_cast<int>(parent));
            std::printf("Grand parent id: %d\n", static_cast<int>(grandParent));
            std::printf("Device id str: %s\n", toUtf8(ownId).c_str());
            std::printf("Parent id str: %s\n", toUtf8(parentId).c_str());

            bool parentIsVendor = false, ownIsVendor = false;
            int parentLun = -1, ownLun = -1;
            vendorAndLun(parentId, m_windows7Mode, parentIsVendor, parentLun);
            vendorAndLun(ownId, m_windows7Mode, ownIsVendor, ownLun);
            // LUN 0 is tested first for both identifiers, so a parent with LUN 1 and a volume with
            // LUN 0 give type 0. A vendor volume for which neither names a LUN keeps -1 and is
            // passed over.
            int lunType = -1;
            if ((parentIsVendor && parentLun == 0) || (ownIsVendor && ownLun == 0))
                lunType = 0;
            else if ((parentIsVendor && parentLun == 1) || (ownIsVendor && ownLun == 1))
                lunType = 1;

            if (lunType >= 0) {
                trace(lunType == 0 ? "Found Zorivan! Type 0\n" : "Found Zorivan! Type 1\n");
                const std::wstring letter(1, static_cast<wchar_t>(node->drive));
                const std::wstring driveText = letter + L":";
                DiskInfo info;
                info.grandParentNode = grandParent;
                info.volumeDeviceId = ownId;
                info.lunType = lunType;
                bool internal = false;
                // A version description on the drive is the first sign of internal memory, the
                // hint the second; a volume with neither is taken for a storage card.
                if (File_platformIndependent(joinDevicePath(driveText, L"QX6/version.xml", PathJoin::slash))
                        .exists() ||
                    File_platformIndependent(
                        joinDevicePath(driveText, L"ZORIVAN/version.xml", PathJoin::slash))
                        .exists()) {
                    trace("Found version!\n");
                    internal = true;
                } else if (matchesDriveLetter(internalDriveHint, letter)) {
                    trace("internal \n");
                    internal = true;
                } else {
                    trace("external !\n");
                }
                if (internal) {
                    info.internalLetter = letter;
                    info.internalDeviceId = ownId;
                } else {
                    info.externalLetter = letter;
                    info.externalDeviceId = ownId;
                    (lunType == 0 ? info.lun0ExternalLetter : info.lun1ExternalLetter) = letter;
                    info.hasExternal = true;
                }
                mergeDiskInfo(info);
            }
        }

        // The order is child, then sibling, then upwards. If node 1 has the children 2 and 3, and
        // 2 has the child 4, the nodes are visited as 1, 2, 4, 3.
        if (std::uint32_t child = tree.firstChild(handle)) {
            handle = child;
            ++depth;
            continue;
        }
        if (std::uint32_t sibling = tree.nextSibling(handle)) {
            handle = sibling;
            continue;
        }
        // Goes up to the nearest ancestor that has a next sibling and carries on there. Reaching a
        // node without a parent means the tree is done, and the flag stays false to end the outer
        // loop.
        bool climbed = false;
        for (;;) {
            const std::uint32_t parent = tree.parent(handle);
            if (parent == 0)
                break;
            handle = parent;
            --depth;
            if (std::uint32_t sibling = tree.nextSibling(handle)) {
                handle = sibling;
                climbed = true;
                break;
            }
        }
        if (!climbed)
            break;
    }
    trace("Disk identification ended!!!!!!\n\n\n\n\n\n");
    std::fflush(stdout);
}

void usbDiskIdentifier::mergeDiskInfo(const DiskInfo& info) {
    DiskInfo* existing = nullptr;
    for (DiskInfo& candidate : m_diskInfos) {
        // The record's key fields are those of the first volume seen and are not changed by later
        // merges, so each new volume is compared with that first one.
        const bool same = m_windows7Mode ? sameDeviceByRevision(candidate.volumeDeviceId, info.volumeDeviceId)
                                         : candidate.grandParentNode == info.grandParentNode;
        if (same) {
            existing = &candidate;
            break;
        }
    }
    if (!existing) {
        m_diskInfos.push_back(info);
        trace("New disk info added!\n");
        return;
    }
    // Only filled fields are taken over, so a card volume does not wipe out the internal letter
    // found before it, nor the other way round. Internal E with LUN 0 followed by card F with LUN
    // 1 ends as internal E, external F, LUN type 0.
    if (!info.internalLetter.empty()) {
        existing->internalLetter = info.internalLetter;
        existing->lunType = info.lunType;
    }
    if (!info.internalDeviceId.empty())
        existing->internalDeviceId = info.internalDeviceId;
    if (!info.externalLetter.empty()) {
        // A card letter whose drive is gone was replaced by this one (the card was changed).
        if (!existing->externalLetter.empty() && !Directory_new(existing->externalLetter + L":").exists())
            existing->externalReplaced = true;
        existing->externalLetter = info.externalLetter;
    }
    if (!info.externalDeviceId.empty())
        existing->externalDeviceId = info.externalDeviceId;
    // A LUN-0 card also sets the record's LUN type, as an internal volume does; a LUN-1 card
    // leaves it alone.
    if (!info.lun0ExternalLetter.empty()) {
        existing->lun0ExternalLetter = info.lun0ExternalLetter;
        existing->lunType = info.lunType;
    }
    if (!info.lun1ExternalLetter.empty())
        existing->lun1ExternalLetter = info.lun1ExternalLetter;
    if (info.hasExternal)
        existing->hasExternal = true;
    trace("Existing disk info added!\n");
}

bool usbDiskIdentifier::hasExternalDisk() const {
    for (const DiskInfo& info : m_diskInfos) {
        if (info.hasExternal)
            return true;
    }
    return false;
}

std::wstring usbDiskIdentifier::internalDriveOf(const std::wstring& drive) const {
    // Unset letters are empty too, so an empty drive would match the first record lacking one of
    // them. The comparison is with the bare letter: "F" is found, "F:" is not.
    if (drive.empty())
        return std::wstring();
    for (const DiskInfo& info : m_diskInfos) {
        if (info.externalLetter == drive || info.lun1ExternalLetter == drive)
            return info.internalLetter;
    }
    return std::wstring();
}

std::wstring usbDiskIdentifier::externalDriveOf(const std::wstring& drive) const {
    if (drive.empty())
        return std::wstring();
    for (const DiskInfo& info : m_diskInfos) {
        // A LUN-0 card stands in for internal memory here: with cards E on LUN 0 and F on LUN 1, F
        // merged last, asking for E gives F.
        if (info.internalLetter == drive || info.lun0ExternalLetter == drive)
            return info.externalLetter;
    }
    return std::wstring();
}

std::int32_t usbDiskIdentifier::classifyDrive(const std::wstring& drive) const {
    for (const DiskInfo& info : m_diskInfos) {
        const bool internal = matchesDriveLetter(drive, info.internalLetter);
        const bool external = matchesDriveLetter(drive, info.externalLetter);
        const bool lun0 = matchesDriveLetter(drive, info.lun0ExternalLetter);
        const bool lun1 = matchesDriveLetter(drive, info.lun1ExternalLetter);
        if (!internal && !external && !lun0 && !lun1)
            continue;
        // A device without a card has nothing to tell apart, so even its internal drive gives 0.
        if (!info.hasExternal)
            return 0;
        if (internal)
            return 1;
        // The external letter is tested before the LUN letters, so a single LUN-0 card gives 2.
        // Only when a later card has taken over the external letter does the LUN-0 one reach the
        // last line and give 1.
        if (external)
            return 2;
        return lun0 ? 1 : 2;
    }
    return 0;
}

std::int32_t usbDiskIdentifier::lunTypeOfDrive(const std::wstring& drive) const {
    for (const DiskInfo& info : m_diskInfos) {
        if (matchesDriveLetter(drive, info.internalLetter) ||
            matchesDriveLetter(drive, info.lun0ExternalLetter))
            return info.lunType;
    }
    // Also the answer for a drive known only as a LUN-1 card, since that letter is not compared
    // above.
    return -1;
}

std::int32_t usbDiskIdentifier::ejectDrive(const wchar_t* drive) {
    if (drive == nullptr)
        return -1;
    // Clearing this bit turns a lower-case ASCII letter into its capital: e, 0x65, becomes E,
    // 0x45. Only the first character is looked at, so "e:\" works as well, and an empty text fails
    // the range test below.
    const wchar_t letter = static_cast<wchar_t>(drive[0] & ~0x20);
    if (letter < L'A' || letter > L'Z')
        return -1;
    const std::uint32_t device = platform::ejectableDeviceOf(static_cast<char>(letter));
    if (device == 0)
        return -1;
    // A program that still holds files on the device refuses the request; it may let go shortly.
    for (int attempt = 0; attempt < kEjectTries; ++attempt) {
        std::string vetoReason;
        if (platform::requestDeviceEject(device, vetoReason))
            return 0;
        // The pause follows each refusal, the last included, so a device that keeps refusing holds
        // the caller for at least 3 times 500 ms, or 1.5 seconds.
        platform::sleepMilliseconds(kEjectRetryPauseMs);
    }
    return -1;
}

} // namespace ZorivanLorix
