/*
 * Keeps the registered dialog factory in one static pointer that getter and setter share; it is
 * null until one is registered.
 */
#include "gui/controllers/IDialogControllerFactory.h"

namespace ZorivanLorix {

namespace {
IDialogControllerFactory*& registeredDialogFactory() {
    static IDialogControllerFactory* factory = nullptr;
    return factory;
}
} // namespace

IDialogControllerFactory* IDialogControllerFactory::instance() {
    return registeredDialogFactory();
}

void IDialogControllerFactory::registerInstance(IDialogControllerFactory* factory) {
    // Replaces the earlier pointer without deleting it; null clears the registration.
    registeredDialogFactory() = factory;
}

} // namespace ZorivanLorix
