#pragma once
// The installers of one update: the file installer puts the update's files in place, the XML installer
// applies its changes to the device's XML files. The install phase calls both for every update, file
// installer first, with the same arguments.

#include <memory>
#include <string>

#include "cli/install/InstallXml.h"

namespace ZorivanLorix {

class ProgressObserver;

class IUpdateInstaller {
public:
    virtual ~IUpdateInstaller() = default;
    virtual std::unique_ptr<IUpdateInstaller> clone() const = 0;
    // `targetRoot` is the storage the update goes to, `primaryRoot` the device's primary storage and
    // `otherRoot` the storage that is not the target (empty without a card). True when applied; false
    // after the installer's own report.
    virtual bool install(const InstallUpdate& update, const std::wstring& archivePath,
                         const std::wstring& targetRoot, const std::wstring& primaryRoot,
                         const std::wstring& otherRoot, ProgressObserver* observer) = 0;
};

class IFileUpdateInstaller : public IUpdateInstaller {};
class IXmlUpdateInstaller : public IUpdateInstaller {};

} // namespace ZorivanLorix
