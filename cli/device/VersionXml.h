#pragma once
// A storage's version description, read once when constructed: the software block, the applications,
// the content packages (with their registry's uninstall value) and the maps (with the sizes and the
// digest of the files the registry lists for them). A good description is also copied to the device's
// backup folder. Nothing is thrown or reported; what cannot be read stays empty.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/device/ClientRecords.h"
#include "cli/device/IUpdatesXmlFile.h"
#include "cli/device/IVersionXmlFile.h"

namespace ZorivanLorix {

// Process-wide: GET_INFO sets it from its command; when clear, maps carry kMd5NotComputed instead of a
// digest. False at start.
extern bool computeMapsInfo;
// How much of a map's file its digest is taken of.
inline constexpr std::uint32_t kMapDigestBytes = 102400;

class VersionXml {
public:
    // Neither locator is owned; both must outlive the object. secondRoot is the device's other storage,
    // where map files may lie instead (empty when there is none).
    VersionXml(IVersionXmlFile* file, IUpdatesXmlFile* updatesFile, const std::wstring& secondRoot);
    virtual ~VersionXml() = default;

    ClientSoftware software() const { return m_software; }
    std::vector<ClientApplication> apps() const { return m_apps; }
    std::vector<ClientContent> contents() const { return m_contents; }
    std::vector<ClientMap> maps() const { return m_maps; }

private:
    void readVersionXml();
    std::wstring readUserSettings() const;
    void makeBackupCopy(const std::wstring& path) const;

    IVersionXmlFile* m_file = nullptr;
    IUpdatesXmlFile* m_updatesFile = nullptr;
    ClientSoftware m_software;
    std::vector<ClientApplication> m_apps;
    std::vector<ClientContent> m_contents;
    std::vector<ClientMap> m_maps;
    std::wstring m_secondRoot;
};

} // namespace ZorivanLorix
