// Pages the gates open that later parts of the program build. Until then each records that it was asked
// for, and the welcome page stays.
#include <QString>

#include "gui/shell/StandInCalls.h"
#include "gui/shell/UserInteractionManager.h"

namespace ZorivanLorix {

void UserInteractionManager::showContactsImportPage() {
    recordStandInCall(QStringLiteral("UserInteractionManager::showContactsImportPage"));
}

void UserInteractionManager::showMySystemPage() {
    recordStandInCall(QStringLiteral("UserInteractionManager::showMySystemPage"));
}

void UserInteractionManager::showUpdateRegistrationPage() {
    recordStandInCall(QStringLiteral("UserInteractionManager::showUpdateRegistrationPage"));
}

void UserInteractionManager::showRegisterNewDevicePage() {
    recordStandInCall(QStringLiteral("UserInteractionManager::showRegisterNewDevicePage"));
}

void UserInteractionManager::importWebFile() {
    recordStandInCall(QStringLiteral("UserInteractionManager::importWebFile"));
}

void UserInteractionManager::importStartFile() {
    recordStandInCall(QStringLiteral("UserInteractionManager::importStartFile"));
}

void UserInteractionManager::FactoryDeviceRestore() {
    recordStandInCall(QStringLiteral("UserInteractionManager::FactoryDeviceRestore"));
}

} // namespace ZorivanLorix
