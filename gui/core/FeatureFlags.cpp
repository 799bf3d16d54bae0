/*
 * Keeps the process-wide switches in two heap cells, created as false on first read and replaced
 * rather than updated by each set(). A pointer from get() is therefore valid only until the next
 * set() or release().
 */
#include "gui/core/FeatureFlags.h"

#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {

namespace {
bool* featureCell = nullptr;
bool* getInfoCell = nullptr;
} // namespace

bool* FeatureFlags::get() {
    if (!featureCell)
        featureCell = new bool[4]{false, false, false, false};
    return featureCell;
}

void FeatureFlags::set(bool disableMultiStorage, bool disableBackup, bool disableFlashFormat,
                       bool disableCardFormat) {
    release();
    featureCell = new bool[4]{disableMultiStorage, disableBackup, disableFlashFormat, disableCardFormat};
    // With no manager registered, only the cell changes.
    if (IUserInteractionManager* manager = IUserInteractionManager::registered()) {
        manager->setBackupDisabled(false);
        if (disableBackup)
            manager->setBackupDisabled(true);
    }
}

void FeatureFlags::release() {
    delete[] featureCell;
    // The null makes a repeated release() harmless and lets the next get() start from all false.
    featureCell = nullptr;
}

bool* GetInfoRequestFlag::get() {
    if (!getInfoCell)
        getInfoCell = new bool(false);
    return getInfoCell;
}

void GetInfoRequestFlag::set(bool value) {
    release();
    getInfoCell = new bool(value);
}

void GetInfoRequestFlag::release() {
    delete getInfoCell;
    getInfoCell = nullptr;
}

} // namespace ZorivanLorix
