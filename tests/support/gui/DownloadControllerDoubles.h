#pragma once
// What a download controller is made with in a widget test: the program's settings tree with the
// simulated drives, and the doubles of the managers it reaches.

#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {

struct DownloadControllerDoubles {
    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    ManagerDouble manager;
    WorkAreaDouble work;
    QueryManagerDouble queries;
    DeviceManagerDouble devices;
    ErrorDialogDouble errors;
    CommandManagerDouble commands;
    SettingsDouble settings;
    FeatureProgressDouble progress;
};

} // namespace ZorivanLorix
