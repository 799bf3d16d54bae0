#pragma once
// The install description of one package: which updates it holds, which archive entries go where on the
// device (with the update flag of every file), which device XML files are edited, and how much room it
// needs. Read once, as it is gone through (no document of it is built or kept); the distributor and the
// jobs then work on the records.
//
// Also the download descriptor kept beside a partly downloaded package: it names the digest the partial
// file was started for.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/install/InstallRecords.h"

namespace ZorivanLorix {

class InstallXml {
public:
    InstallXml();
    virtual ~InstallXml();
    InstallXml(const InstallXml&) = delete;
    InstallXml& operator=(const InstallXml&) = delete;

    // 0 when the text is a valid description, -1 otherwise (an empty text fails without a report).
    int load(const std::wstring& text);
    // The same with the description in UTF-8, as the command readers unzip it: a description of
    // thousands of files is not converted back and forth on its way to the reader. The text is let go
    // once read: only the records stay.
    int load(std::string utf8Text);
    // The same on a text that stays the caller's, for a caller that may still log it: no second copy of
    // a description of forty megabytes is made for that.
    int loadKept(const std::string& utf8Text);
    bool isValid() const { return m_valid; }
    std::vector<InstallUpdate>& updates() { return m_records.updates; }
    const std::vector<InstallUpdate>& updates() const { return m_records.updates; }
    void needsStorageCard(bool& needed) const { needed = m_records.needsStorageCard; }

    const std::wstring& version() const { return m_records.version; }
    std::int64_t extraSpaceSoftware() const { return m_records.extraSpaceSoftware; }
    std::int64_t extraSpaceContent() const { return m_records.extraSpaceContent; }
    std::int64_t temporarySoftwareSize() const { return m_records.temporarySoftwareSize; }
    std::int64_t temporaryContentSize() const { return m_records.temporaryContentSize; }

private:
    bool parse(const std::string& text);

    bool m_valid = false;
    InstallDescriptionRecords m_records;
};

using InstallXmlPtr = std::shared_ptr<InstallXml>;

// True when one of the updates installs a map file (one that must lie on the primary storage).
bool updatesBringMapFile(const std::vector<InstallUpdate*>& updates);

// The first device path the updates name (a file in any code, an XML file they edit) that reaches the
// pending-action file below `primaryRoot` under another name; empty when none does.
std::wstring pathReachingPendingActionFile(const std::vector<InstallUpdate*>& updates,
                                           const std::wstring& primaryRoot);

// Reports an install description refused for the device path it names (the path goes to the log).
void reportRefusedDevicePath(const std::wstring& path);

// The download descriptor beside a partial download ("<package>_INCOMPLETE.xml").
bool writeDownloadDescriptor(const std::wstring& descriptorPath, const std::wstring& md5);
bool checkDownloadDescriptor(const std::wstring& descriptorPath, const std::wstring& expectedMd5);
// The same two under the names the downloader's description uses.
inline bool writeMd5Companion(const std::wstring& path, const std::wstring& md5) {
    return writeDownloadDescriptor(path, md5);
}
inline bool md5CompanionMatches(const std::wstring& path, const std::wstring& md5) {
    return checkDownloadDescriptor(path, md5);
}

} // namespace ZorivanLorix
