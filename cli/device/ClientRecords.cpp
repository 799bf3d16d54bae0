/*
 * Brings version texts into a dotted form of at least three parts and decides whether a client
 * record holds enough to count as filled in.
 */
#include "cli/device/ClientRecords.h"

namespace ZorivanLorix {

const wchar_t* const kMd5NotComputed = L"MD5NOTNEEDTOCOMPUTED";

std::wstring normalizeVersionText(const std::wstring& version) {
    if (version.empty())
        return L"0.0.0";
    const auto orZero = [](const std::wstring& part) { return part.empty() ? std::wstring(L"0") : part; };
    const std::size_t first = version.find(L'.');
    const std::wstring major = orZero(version.substr(0, first));
    // "7" and "7." both end here as "7.0.0".
    if (first == std::wstring::npos || first + 1 == version.size())
        return major + L".0.0";
    const std::size_t second = version.find(L'.', first + 1);
    const std::wstring minor = orZero(
        version.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1));
    const std::wstring patch = (second == std::wstring::npos || second + 1 == version.size())
                                   ? std::wstring(L"0")
                                   : version.substr(second + 1);
    return major + L"." + minor + L"." + patch;
}

bool ClientSoftware::isValid() const {
    const std::wstring version = getVersion();
    if (m_brand.empty() && m_platform.empty() && version.empty())
        return false;
    // A brand or platform does not rescue a record at "0.0.0", yet with either one set an empty
    // version passes.
    return version != L"0.0.0";
}

bool ClientApplication::isValid() const {
    // One filled field is enough, and a version of "0.0.0" counts as filled here.
    return !m_name.empty() || !m_brand.empty() || !m_category.empty() || !getVersion().empty();
}

bool ClientContent::isValid() const {
    return !m_name.empty() || !m_category.empty() || !getVersion().empty();
}

} // namespace ZorivanLorix
