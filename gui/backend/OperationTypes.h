#pragma once
// The back-end operations the progress monitor follows: their log names, wait texts, progress titles
// and whether they show the progress page.

#include <QString>

namespace ZorivanLorix {

enum OperationType {
    OperationGetInfo = 1,
    OperationGetBackups = 2,
    OperationMoveBackupFolder = 5,
    OperationInstallPackage = 7,
    OperationGetKmlFiles = 14,
    OperationInstallLorix = 18,
    OperationRemoveDevice = 19,
    OperationGetFiles = 20,
    OperationRestoreDevice = 25,
    OperationGetContacts = 28,
    OperationNone = 30
};

struct OperationInfo {
    const char* name;     // log label; empty outside 1 to 29
    const char* waitText; // translation key
    const char* title;    // translation key, empty for none
    bool waitOnly;        // wait view only, never the progress page
};

// The entry of a type; types outside 1 to 30 get an empty name and the "Preparing..." text.
const OperationInfo& operationInfo(int type);
// A key of the monitor translated in its context.
QString statusProgressText(const char* key);

} // namespace ZorivanLorix
