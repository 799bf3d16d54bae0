#pragma once
// One step of removing an installed package (its files, its XML changes). The registry model drives
// the steps in order; the installation subsystem implements them.

#include <string>

#include "cli/device/UpdateEntry.h"

namespace ZorivanLorix {

class IUpdateUninstaller {
public:
    virtual ~IUpdateUninstaller() = default;
    // A new object of the same class, owned by the caller.
    virtual IUpdateUninstaller* clone() const = 0;
    // storageRoot holds the entry's files; deviceRoot is the primary storage (where updates.xml lies).
    virtual bool uninstall(const UpdateEntry& entry, const std::wstring& storageRoot,
                           const std::wstring& deviceRoot) = 0;
};

} // namespace ZorivanLorix
