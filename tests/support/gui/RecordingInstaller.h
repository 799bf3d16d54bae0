#pragma once
// An installer starter for tests, registered while it lives: it records the paths it was asked to
// start and starts nothing.

#include <QStringList>

#include "gui/shell/IInstallerStarter.h"

namespace ZorivanLorix {

class RecordingInstaller : public IInstallerStarter {
public:
    QStringList started;
    RecordingInstaller() { registerInstance(this); }
    ~RecordingInstaller() override { registerInstance(nullptr); }
    bool startDetached(const QString& path) override {
        started << path;
        return true;
    }
};

} // namespace ZorivanLorix
