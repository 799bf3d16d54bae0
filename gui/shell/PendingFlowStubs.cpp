// TEMPORARY: until the message page and the update offers are merged.
#include "gui/shell/UserInteractionManager.h"

namespace ZorivanLorix {
// The empty bodies keep these members defined, so code that calls or connects them still links and
// the call returns with no effect.
void UserInteractionManager::showSuccessMessage(const QString&) {}
void UserInteractionManager::connectReturnToWelcome() {}
void UserInteractionManager::disconnectReturnToWelcome() {}
void UserInteractionManager::slot_resolveSiteRequestFinish() {}
// Compares no version: it goes straight to the main window and answers 0, so a start that relies
// on this check to open the window still gets one.
int UserInteractionManager::slot_CheckSoftwareUpToDateFinish() { showMainWindow(); return 0; }
void UserInteractionManager::slot_FeedbackFromUserFinish() {}
void UserInteractionManager::slot_InstallLorixFinish() {}
void UserInteractionManager::slot_checkSoftwareUpToDate_fromMenu() {}
void UserInteractionManager::slot_CheckSoftwareUpToDateFinish_fromMenu() {}
void UserInteractionManager::CallInstallLorixCommand() {}
void UserInteractionManager::ShowUpdateSoftwareSlot() {}
void UserInteractionManager::UpdateLorixNotification(int) {}
// Runs the finish step within the same call, so showMainWindow() has been called by the time this
// returns the step's 0.
int UserInteractionManager::checkProgramVersionSync() { return slot_CheckSoftwareUpToDateFinish(); }
void UserInteractionManager::resolveSiteSync() {}
void UserInteractionManager::checkDeviceSoftwareVersion() {}
void UserInteractionManager::showProgramUpdateOffer(const SoftwareFileInfo&) {}
void UserInteractionManager::waitForQuery(ServerQueryType) {}
}
