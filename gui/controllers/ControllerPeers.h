#pragma once
// The program-wide managers a controller works with: the one struct and fill of every unit that may be
// given its managers (gui/core/ProgramPeers.h), by the name the controllers give it.

#include "gui/core/ProgramPeers.h"

namespace ZorivanLorix {

using ControllerPeers = ProgramPeers;

} // namespace ZorivanLorix
