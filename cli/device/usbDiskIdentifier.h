#pragma once
// Which drives belong to the maker's devices: one walk over the device tree, done in the constructor,
// finds the volumes whose identifiers carry the vendor word, tells internal memory from storage card
// and merges the volumes of one device into one DiskInfo. Afterwards the object only answers
// questions about drive letters, and ejects a device.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

// One detected device. Letters are one upper-case character; empty means none.
struct DiskInfo {
    std::uint32_t grandParentNode = 0; // merge key outside windows7 mode
    std::wstring volumeDeviceId;       // merge key in windows7 mode
    std::wstring internalLetter;
    std::wstring internalDeviceId;
    std::wstring externalLetter; // the last external volume merged in
    std::wstring externalDeviceId;
    std::wstring lun0ExternalLetter;
    std::wstring lun1ExternalLetter;
    bool hasExternal = false;
    // A merge replaced a recorded external letter whose drive no longer answers.
    bool externalReplaced = false;
    std::int32_t lunType = 0;
};

class usbDiskIdentifierInterface {
public:
    virtual ~usbDiskIdentifierInterface() = default;
    virtual bool hasExternalDisk() const = 0;
    virtual std::wstring internalDriveOf(const std::wstring& drive) const = 0;
    virtual std::wstring externalDriveOf(const std::wstring& drive) const = 0;
    // 0: no device or a single-volume device, 1: internal memory (or LUN-0 card), 2: storage card.
    virtual std::int32_t classifyDrive(const std::wstring& drive) const = 0;
    // 0 when the device accepted the eject request, -1 otherwise.
    virtual std::int32_t ejectDrive(const wchar_t* drive) = 0;
    virtual std::int32_t lunTypeOfDrive(const std::wstring& drive) const = 0;
    virtual void emptyOperation(std::int32_t value) = 0;
};

class usbDiskIdentifier : public usbDiskIdentifierInterface {
public:
    // Runs the detection walk. internalDriveHint names a drive that counts as internal memory even
    // without a version description; the back end always passes an empty text.
    usbDiskIdentifier(const std::wstring& internalDriveHint, bool windows7Mode);

    bool hasExternalDisk() const override;
    std::wstring internalDriveOf(const std::wstring& drive) const override;
    std::wstring externalDriveOf(const std::wstring& drive) const override;
    std::int32_t classifyDrive(const std::wstring& drive) const override;
    std::int32_t ejectDrive(const wchar_t* drive) override;
    std::int32_t lunTypeOfDrive(const std::wstring& drive) const override;
    void emptyOperation(std::int32_t) override {}

    const std::vector<DiskInfo>& diskInfos() const { return m_diskInfos; }
    bool windows7Mode() const { return m_windows7Mode; }

    // The vendor and LUN test of one device instance identifier: the vendor flag, and the LUN 0, 1 or
    // -1 it names.
    static void vendorAndLun(const std::wstring& deviceId, bool windows7Mode, bool& isVendor, int& lun);
    // True when two volume identifiers differ only in the LUN digit after their revision.
    static bool sameDeviceByRevision(const std::wstring& a, const std::wstring& b);

private:
    void mergeDiskInfo(const DiskInfo& info);

    std::vector<DiskInfo> m_diskInfos;
    bool m_windows7Mode = false;
};

// True when `drive` names the stored letter: the letter itself, the letter and ":", or ":\" after it.
bool matchesDriveLetter(const std::wstring& drive, const std::wstring& letter);

} // namespace ZorivanLorix
