#pragma once
// Steps whose controller or page is not part of the program yet: each call is written to the GUI log
// and kept, so the road around it goes on and a test sees where it would have gone.

#include <QString>
#include <QStringList>

namespace ZorivanLorix {

// Records one call of a step that is not built yet ("ShopController::ShowView").
void recordStandInCall(const QString& what);

// The recorded calls since the last clear, oldest first.
QStringList standInCalls();
void clearStandInCalls();

} // namespace ZorivanLorix
