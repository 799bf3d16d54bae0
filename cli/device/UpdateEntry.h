#pragma once
// One registration of the device's update registry (an `update` element of updates.xml): its header,
// the files the package installed and the changes it made to the device's XML files.

#include <string>
#include <utility>
#include <vector>

namespace ZorivanLorix {

// The install locations a header can name; any other value (such as the default) is neither storage.
extern const wchar_t* const kExternalLocation; // "external"

class UpdateInfo {
public:
    UpdateInfo();

    std::wstring company() const { return m_company; }
    void setCompany(const std::wstring& value) { m_company = value; }
    std::wstring name() const { return m_name; }
    void setName(const std::wstring& value) { m_name = value; }
    std::wstring version() const { return m_version; }
    void setVersion(const std::wstring& value) { m_version = value; }
    std::wstring installLocation() const { return m_installLocation; }
    void setInstallLocation(const std::wstring& value) { m_installLocation = value; }
    // Only look-up keys for an uninstallation carry it; it never reaches the file.
    std::wstring cardRoot() const { return m_cardRoot; }
    void setCardRoot(const std::wstring& value) { m_cardRoot = value; }
    int update() const { return m_update; }
    void setUpdate(int value) { m_update = value; }
    int uninstall() const { return m_uninstall; }
    void setUninstall(int value) { m_uninstall = value; }

    // Install location and card root are not compared.
    bool operator==(const UpdateInfo& other) const;
    bool operator!=(const UpdateInfo& other) const { return !(*this == other); }

private:
    std::wstring m_company;
    std::wstring m_name;
    std::wstring m_version;
    std::wstring m_installLocation;
    std::wstring m_cardRoot;
    int m_update = 0;
    int m_uninstall = 0;
};

// A registration lists every file of its package, tens of thousands for a large one: the path is kept as
// UTF-8, a quarter of its wide form, and made wide when asked for.
class FileEntry {
public:
    FileEntry() = default;
    FileEntry(const std::wstring& client, int updateFlag);
    FileEntry(std::string clientUtf8, int updateFlag)
        : m_client(std::move(clientUtf8)), m_updateFlag(updateFlag) {}

    // Relative to the root of the storage the file lies on.
    std::wstring client() const;
    void setClient(const std::wstring& value);
    const std::string& clientUtf8() const { return m_client; }
    // The install description's operation code; not kept in the file, so entries read back carry 0.
    int updateFlag() const { return m_updateFlag; }
    void setUpdateFlag(int value) { m_updateFlag = value; }

    bool operator==(const FileEntry& other) const;
    bool operator!=(const FileEntry& other) const { return !(*this == other); }

private:
    std::string m_client;
    int m_updateFlag = 0;
};

class XmlEntry {
public:
    XmlEntry() = default;
    XmlEntry(const std::wstring& file, int creationFlag, const std::wstring& base,
             const std::wstring& condition)
        : m_file(file), m_creationFlag(creationFlag), m_base(base), m_condition(condition) {}

    std::wstring file() const { return m_file; }
    void setFile(const std::wstring& value) { m_file = value; }
    int creationFlag() const { return m_creationFlag; }
    void setCreationFlag(int value) { m_creationFlag = value; }
    std::wstring base() const { return m_base; }
    void setBase(const std::wstring& value) { m_base = value; }
    std::wstring condition() const { return m_condition; }
    void setCondition(const std::wstring& value) { m_condition = value; }

    bool operator==(const XmlEntry& other) const;
    bool operator!=(const XmlEntry& other) const { return !(*this == other); }

private:
    std::wstring m_file;
    int m_creationFlag = 0;
    std::wstring m_base;
    std::wstring m_condition;
};

class UpdateEntry {
public:
    UpdateEntry() = default;

    UpdateInfo info() const { return m_info; }
    void setInfo(const UpdateInfo& info) { m_info = info; }
    std::vector<FileEntry> files() const { return m_files; }
    // The list itself, for the walks over all files of a large package.
    const std::vector<FileEntry>& fileList() const { return m_files; }
    void setFiles(const std::vector<FileEntry>& files) { m_files = files; }
    void setFiles(std::vector<FileEntry>&& files) { m_files = std::move(files); }
    std::vector<XmlEntry> xmlEntries() const { return m_xmlEntries; }
    void setXmlEntries(const std::vector<XmlEntry>& entries) { m_xmlEntries = entries; }
    // A default entry has no name: it stands for "none" in the results of the look-ups.
    bool hasName() const { return !m_info.name().empty(); }

    // Headers equal and both lists equal element by element, in order.
    bool operator==(const UpdateEntry& other) const;
    bool operator!=(const UpdateEntry& other) const { return !(*this == other); }

private:
    UpdateInfo m_info;
    std::vector<FileEntry> m_files;
    std::vector<XmlEntry> m_xmlEntries;
};

} // namespace ZorivanLorix
