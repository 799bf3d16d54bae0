// The in-process journeys run the device workflow and the error handling without always starting a
// shell, which registers the program's dialogs' maker when it starts: the test program registers it
// before any test.
#include "gui/controllers/dialogs/DialogControllerFactory.h"

namespace {
const bool kInprocessDialogsRegistered = (ZorivanLorix::DialogControllerFactory::instance(), true);
} // namespace
