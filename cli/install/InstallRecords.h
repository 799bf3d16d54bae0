#pragma once
// The records an install description is read into: its updates, each with the files it puts on the
// device (and the update flag of each) and the edits it makes to the device's XML files, and the room the
// description asks for. The reading (InstallXmlReading.h) makes them, the description (InstallXml.h) keeps
// them, and the distributor and the jobs work on them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZorivanLorix {

// Operation codes of a file's update flag.
enum InstallUpdateFlag : int {
    updateFlagReplace = 0,
    updateFlagCreateOnly = 1,
    updateFlagReplaceToo = 2,
    updateFlagReplaceExisting = 3,
    updateFlagRemove = 4,
    updateFlagRemoveEmptyFolder = 7,
    updateFlagRemoveFolderTree = 8,
};

// The codes of a file the installation puts in place, always (0, 2) or where the condition of its code
// holds (1, 3).
inline bool putsFileInPlace(std::int32_t code) {
    return code == updateFlagReplace || code == updateFlagCreateOnly || code == updateFlagReplaceToo ||
           code == updateFlagReplaceExisting;
}

// The codes of a file whose own names (its beside name and its mark, BesideNames.h) the installation
// clears: every file it puts in place, and every file it removes (4), whether that file stands or not.
inline bool clearsOwnNames(std::int32_t code) {
    return putsFileInPlace(code) || code == updateFlagRemove;
}

// One file of an update. A description lists tens of thousands of them: the three texts are kept as
// UTF-8 in one string, a quarter of their wide form in one allocation, and made wide when asked for.
class InstallFile {
public:
    std::wstring local() const;
    void setLocal(const std::wstring& value);
    std::wstring client() const;
    void setClient(const std::wstring& value);
    std::int32_t updateFlag() const { return m_updateFlag; }
    void setUpdateFlag(std::int32_t value) { m_updateFlag = value; }
    std::int32_t platform() const { return m_platform; }
    void setPlatform(std::int32_t value) { m_platform = value; }
    std::int64_t fileSize() const { return m_fileSize; }
    void setFileSize(std::int64_t value) { m_fileSize = value; }
    std::wstring hashKey() const;
    void setHashKey(const std::wstring& value);

    // The client path as kept, for comparisons over all files of a package.
    std::string_view clientUtf8() const;
    // The reader's texts as it took them from the description (UTF-8, ending where its first invalid
    // sequence begins, as the wide forms do).
    void setTexts(std::string_view local, std::string_view client, std::string_view hashKey);

private:
    std::string_view localUtf8() const;
    std::string_view hashKeyUtf8() const;

    std::string m_texts; // local, client and hash key, one after the other
    std::uint32_t m_clientAt = 0;
    std::uint32_t m_hashKeyAt = 0;
    std::int32_t m_updateFlag = 0;
    std::int32_t m_platform = 0;
    std::int64_t m_fileSize = 0;
};
// The name the installers use for the same record.
using InstallFileEntry = InstallFile;

class InstallXmlEntry {
public:
    const std::wstring& file() const { return m_file; }
    void setFile(const std::wstring& value) { m_file = value; }
    std::int32_t creationFlag() const { return m_creationFlag; }
    void setCreationFlag(std::int32_t value) { m_creationFlag = value; }
    const std::wstring& base() const { return m_base; }
    void setBase(const std::wstring& value) { m_base = value; }
    const std::wstring& condition() const { return m_condition; }
    void setCondition(const std::wstring& value) { m_condition = value; }
    const std::vector<std::wstring>& alters() const { return m_alters; }
    void setAlters(const std::vector<std::wstring>& value) { m_alters = value; }

private:
    std::wstring m_file;
    std::int32_t m_creationFlag = 0;
    std::wstring m_base;
    std::wstring m_condition;
    std::vector<std::wstring> m_alters;
};

class InstallUpdateInfo {
public:
    const std::wstring& company() const { return m_company; }
    void setCompany(const std::wstring& value) { m_company = value; }
    const std::wstring& name() const { return m_name; }
    void setName(const std::wstring& value) { m_name = value; }
    const std::wstring& version() const { return m_version; }
    void setVersion(const std::wstring& value) { m_version = value; }
    std::int32_t update() const { return m_update; }
    void setUpdate(std::int32_t value) { m_update = value; }
    std::int32_t uninstall() const { return m_uninstall; }
    void setUninstall(std::int32_t value) { m_uninstall = value; }
    std::int64_t updateSize() const { return m_updateSize; }
    void setUpdateSize(std::int64_t value) { m_updateSize = value; }
    bool toContentStorage() const { return m_toContentStorage; }
    void setToContentStorage(bool value) { m_toContentStorage = value; }
    bool toSoftwareStorage() const { return m_toSoftwareStorage; }
    void setToSoftwareStorage(bool value) { m_toSoftwareStorage = value; }
    bool toAnyStorage() const { return m_toAnyStorage; }
    void setToAnyStorage(bool value) { m_toAnyStorage = value; }
    std::int64_t neededOnPrimary() const { return m_neededOnPrimary; }
    void setNeededOnPrimary(std::int64_t value) { m_neededOnPrimary = value; }
    std::int64_t neededOnCard() const { return m_neededOnCard; }
    void setNeededOnCard(std::int64_t value) { m_neededOnCard = value; }
    std::int64_t clusterSlack() const { return m_clusterSlack; }
    void setClusterSlack(std::int64_t value) { m_clusterSlack = value; }

    // The same three flags under the names the installers and the space check use.
    bool onSoftwareStorage() const { return m_toSoftwareStorage; }
    bool onContentStorage() const { return m_toContentStorage; }
    bool onOtherStorage() const { return m_toAnyStorage; }

private:
    std::wstring m_company;
    std::wstring m_name;
    std::wstring m_version;
    std::int32_t m_update = 0;
    std::int32_t m_uninstall = 0;
    std::int64_t m_updateSize = 0;
    bool m_toContentStorage = false;
    bool m_toSoftwareStorage = false;
    bool m_toAnyStorage = false;
    std::int64_t m_neededOnPrimary = -1;
    std::int64_t m_neededOnCard = -1;
    std::int64_t m_clusterSlack = 0;
};

class InstallUpdate {
public:
    InstallUpdateInfo info() const { return m_info; }
    void setInfo(const InstallUpdateInfo& info) { m_info = info; }
    std::vector<InstallFile> files() const { return m_files; }
    std::vector<InstallFile>& fileList() { return m_files; }
    const std::vector<InstallFile>& fileList() const { return m_files; }
    void setFiles(const std::vector<InstallFile>& files) { m_files = files; }
    std::vector<InstallXmlEntry> xmlEntries() const { return m_xmlEntries; }
    void setXmlEntries(const std::vector<InstallXmlEntry>& entries) { m_xmlEntries = entries; }
    std::wstring packageFile() const { return m_packageFile; }
    void setPackageFile(const std::wstring& path) { m_packageFile = path; }
    // The same package path under the name the installers use.
    std::wstring archivePath() const { return m_packageFile; }
    // Company, name and version given, and at least one file or XML entry.
    bool isComplete() const;

    // Header fields, for the distributor.
    std::int32_t update() const { return m_info.update(); }
    std::int32_t uninstall() const { return m_info.uninstall(); }
    std::int64_t updateSize() const { return m_info.updateSize(); }
    bool toContentStorage() const { return m_info.toContentStorage(); }
    void setToContentStorage(bool value) { m_info.setToContentStorage(value); }
    bool toSoftwareStorage() const { return m_info.toSoftwareStorage(); }
    void setToSoftwareStorage(bool value) { m_info.setToSoftwareStorage(value); }
    bool toAnyStorage() const { return m_info.toAnyStorage(); }
    void setToAnyStorage(bool value) { m_info.setToAnyStorage(value); }

private:
    InstallUpdateInfo m_info;
    std::vector<InstallFile> m_files;
    std::vector<InstallXmlEntry> m_xmlEntries;
    std::wstring m_packageFile;
};

// What a description's reading makes of it.
struct InstallDescriptionRecords {
    std::wstring version;
    std::vector<InstallUpdate> updates;
    bool needsStorageCard = false;
    std::int64_t extraSpaceSoftware = 0;
    std::int64_t extraSpaceContent = 0;
    std::int64_t temporarySoftwareSize = 0;
    std::int64_t temporaryContentSize = 0;
};

} // namespace ZorivanLorix
