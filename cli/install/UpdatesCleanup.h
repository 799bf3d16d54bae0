#pragma once
// The clean-up of the device's update registry after an installation: an entry whose files are all
// gone and which left nothing behind but elements of version.xml is obsolete (those elements are taken
// out of version.xml and the entry leaves the registry); every other entry stays, reduced to the files
// and XML changes still present. Reports nothing; the installation reports the outcome.

#include <memory>
#include <string>
#include <vector>

#include "cli/device/IUpdatesXmlFile.h"
#include "cli/device/UpdateEntry.h"
#include "cli/device/UpdatesXml.h"

namespace tinyxml2 {
class XMLElement;
}

namespace ZorivanLorix {

class UpdatesCleanup {
public:
    UpdatesCleanup();
    // The model is released before the registry file, so its changes reach the working copy before the
    // file goes back to the device.
    ~UpdatesCleanup();
    UpdatesCleanup(const UpdatesCleanup&) = delete;
    UpdatesCleanup& operator=(const UpdatesCleanup&) = delete;

    // 0; -1 without a registry file or with one that cannot be read whole.
    int init(const std::shared_ptr<IUpdatesXmlFile>& file, const std::wstring& primaryRoot,
             const std::wstring& cardRoot);
    // 0 when every entry was decided; -1 without init or when version.xml could not be changed (the
    // registry then stays as it was).
    int run();
    // Writes the outcome of run to the registry's working copy now; true when it is there (or nothing
    // changed). The installation calls it before it puts the registry back on the device, since the
    // write at destruction would come after that.
    bool save();

    // Whether the entry stays; one that stays is given in `kept` reduced to what is still present.
    bool keepEntry(const UpdateEntry& entry, UpdateEntry& kept) const;
    bool isXmlChangePresent(const XmlEntry& change) const;
    bool removeVersionXmlChanges(const UpdateEntry& entry) const;

private:
    bool m_initialized = false;
    std::shared_ptr<IUpdatesXmlFile> m_file;
    std::unique_ptr<UpdatesXml> m_model;
    std::wstring m_primaryRoot;
    std::wstring m_cardRoot;
};

} // namespace ZorivanLorix
