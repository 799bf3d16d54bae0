// Operations the gates and the start call whose pages and flows are finished elsewhere. Until then
// each records in the GUI log that it was asked for, and the welcome page stays; the program-version
// check lets the start go on, as for a program that is current.
#include <QString>

#include "gui/core/GuiLogger.h"
#include "gui/shell/UserInteractionManager.h"

namespace ZorivanLorix {

void UserInteractionManager::recordStandIn(const char* operation) {
    GuiLogger::instance()->addEntry(QLatin1String(operation) +
                                    QStringLiteral(" asked for: not available yet"));
}

int UserInteractionManager::checkProgramVersionSync() {
    recordStandIn("checkProgramVersionSync");
    return 0;
}

void UserInteractionManager::resolveSiteSync() {
    recordStandIn("resolveSiteSync");
}

void UserInteractionManager::checkDeviceSoftwareVersion() {
    recordStandIn("checkDeviceSoftwareVersion");
}

void UserInteractionManager::ShowUpdateSoftwareSlot() {
    recordStandIn("ShowUpdateSoftwareSlot");
}

void UserInteractionManager::openManual() {
    recordStandIn("openManual");
}

void UserInteractionManager::showShopPage() {
    recordStandIn("showShopPage");
}

void UserInteractionManager::showBackupPage() {
    recordStandIn("showBackupPage");
}

void UserInteractionManager::showDownloadPage() {
    recordStandIn("showDownloadPage");
}

void UserInteractionManager::showKmlPage() {
    recordStandIn("showKmlPage");
}

void UserInteractionManager::showCsvPage() {
    recordStandIn("showCsvPage");
}

void UserInteractionManager::showContactsImportPage() {
    recordStandIn("showContactsImportPage");
}

void UserInteractionManager::showMySystemPage() {
    recordStandIn("showMySystemPage");
}

void UserInteractionManager::showUpdateRegistrationPage() {
    recordStandIn("showUpdateRegistrationPage");
}

void UserInteractionManager::showRegisterNewDevicePage() {
    recordStandIn("showRegisterNewDevicePage");
}

void UserInteractionManager::importWebFile() {
    recordStandIn("importWebFile");
}

void UserInteractionManager::importStartFile() {
    recordStandIn("importStartFile");
}

void UserInteractionManager::ShowCustomShopPage() {
    recordStandIn("ShowCustomShopPage");
}

void UserInteractionManager::ShowCustomDownload() {
    recordStandIn("ShowCustomDownload");
}

void UserInteractionManager::FactoryDeviceRestore() {
    recordStandIn("FactoryDeviceRestore");
}

} // namespace ZorivanLorix
