/*
 * Implements the equality rules and UTF-8 conversions of the registry's value types. An
 * UpdateEntry compares its header and both lists through the operators of its parts, so what a
 * part's operator leaves out is ignored there too.
 */
#include "cli/device/UpdateEntry.h"
#include "cli/core/Constants.h"
#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

const wchar_t* const kExternalLocation = L"external";

// A registration read without an install location keeps this default.
UpdateInfo::UpdateInfo() : m_installLocation(kExternalLocation) {}

bool UpdateInfo::operator==(const UpdateInfo& other) const {
    return m_company == other.m_company && m_name == other.m_name && m_version == other.m_version &&
           m_update == other.m_update && m_uninstall == other.m_uninstall;
}

FileEntry::FileEntry(const std::wstring& client, int updateFlag)
    : m_client(toUtf8(client)), m_updateFlag(updateFlag) {}

std::wstring FileEntry::client() const {
    return fromUtf8(m_client);
}

void FileEntry::setClient(const std::wstring& value) {
    m_client = toUtf8(value);
}

// The operation code counts here, so an entry with code 2 differs from the same file read back,
// which carries 0.
bool FileEntry::operator==(const FileEntry& other) const {
    return m_client == other.m_client && m_updateFlag == other.m_updateFlag;
}

bool XmlEntry::operator==(const XmlEntry& other) const {
    return m_file == other.m_file && m_creationFlag == other.m_creationFlag && m_base == other.m_base &&
           m_condition == other.m_condition;
}

bool UpdateEntry::operator==(const UpdateEntry& other) const {
    return m_info == other.m_info && m_files == other.m_files && m_xmlEntries == other.m_xmlEntries;
}

} // namespace ZorivanLorix
