#pragma once
// Starts the program's downloaded installer; tests register one that only records the path.

#include <QString>

#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IInstallerStarter : public Registration<IInstallerStarter> {
public:
    virtual ~IInstallerStarter() = default;
    // Starts the program at `path` detached from this one; false when it could not be started.
    virtual bool startDetached(const QString& path) = 0;

    // The registered starter (a test's), else one that starts the process; never null.
    static IInstallerStarter* instance();
};

} // namespace ZorivanLorix
