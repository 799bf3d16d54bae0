// The controllers' tests make their dialogs as the program does: the shell registers the program's maker
// when it starts, and here nothing starts a shell, so the test program registers it before any test.
#include "gui/controllers/dialogs/DialogControllerFactory.h"

namespace {
const bool kControllersTestDialogsRegistered = (ZorivanLorix::DialogControllerFactory::instance(), true);
} // namespace
