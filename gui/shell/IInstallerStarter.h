#pragma once
// Starts the program's downloaded installer; tests register one that only records the path.

#include <QString>

namespace ZorivanLorix {

class IInstallerStarter {
public:
    virtual ~IInstallerStarter() = default;
    // Starts the program at `path` detached from this one; false when it could not be started.
    virtual bool startDetached(const QString& path) = 0;

    // The registered starter (a test's), else one that starts the process.
    static IInstallerStarter* instance();
    static void registerInstance(IInstallerStarter* starter);
};

} // namespace ZorivanLorix
