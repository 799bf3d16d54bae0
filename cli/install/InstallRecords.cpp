/*
 * Packs a file record's local path, client path and hash key into one UTF-8 string and cuts them
 * out again by two offsets. The wide getters convert their slice anew on each call, and each wide
 * setter repacks all three texts through setTexts, the one place that writes the string and its
 * offsets.
 */
#include "cli/install/InstallRecords.h"

#include <string>
#include <utility>

#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

std::string_view InstallFile::localUtf8() const {
    return std::string_view(m_texts).substr(0, m_clientAt);
}

std::string_view InstallFile::clientUtf8() const {
    return std::string_view(m_texts).substr(m_clientAt, m_hashKeyAt - m_clientAt);
}

std::string_view InstallFile::hashKeyUtf8() const {
    return std::string_view(m_texts).substr(m_hashKeyAt);
}

void InstallFile::setTexts(std::string_view local, std::string_view client, std::string_view hashKey) {
    // Built aside and moved in last, so the views passed in may point into m_texts itself. Texts
    // "ab", "cde" and "f" give "abcdef" with offsets 2 and 5, and clientUtf8 then takes 3 bytes
    // from 2.
    std::string texts;
    texts.reserve(local.size() + client.size() + hashKey.size());
    texts.append(local).append(client).append(hashKey);
    m_texts = std::move(texts);
    m_clientAt = static_cast<std::uint32_t>(local.size());
    m_hashKeyAt = static_cast<std::uint32_t>(local.size() + client.size());
}

std::wstring InstallFile::local() const {
    return fromUtf8(std::string(localUtf8()));
}

void InstallFile::setLocal(const std::wstring& value) {
    setTexts(toUtf8(value), std::string(clientUtf8()), std::string(hashKeyUtf8()));
}

std::wstring InstallFile::client() const {
    return fromUtf8(std::string(clientUtf8()));
}

void InstallFile::setClient(const std::wstring& value) {
    setTexts(std::string(localUtf8()), toUtf8(value), std::string(hashKeyUtf8()));
}

std::wstring InstallFile::hashKey() const {
    return fromUtf8(std::string(hashKeyUtf8()));
}

void InstallFile::setHashKey(const std::wstring& value) {
    setTexts(std::string(localUtf8()), std::string(clientUtf8()), toUtf8(value));
}

bool InstallUpdate::isComplete() const {
    return !m_info.company().empty() && !m_info.name().empty() && !m_info.version().empty() &&
           (!m_files.empty() || !m_xmlEntries.empty());
}

} // namespace ZorivanLorix
