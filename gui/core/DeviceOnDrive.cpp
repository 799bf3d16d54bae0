/*
 * Fills one of two patterns, which differ only in the blank before the parenthesis, with a
 * device's name and drive.
 */
#include "gui/core/DeviceOnDrive.h"

#include "gui/core/FilledText.h"

namespace ZorivanLorix {

QString deviceOnDrive(const QString& name, const QString& drive, DriveSpacing spacing) {
    static const QString kName = QStringLiteral("[Name]");
    static const QString kDrive = QStringLiteral("[Drive]");
    const QString pattern = spacing == DriveSpacing::Joined ? QStringLiteral("[Name]([Drive])")
                                                            : QStringLiteral("[Name] ([Drive])");
    // Both values go in with one call; two chained replaces would also fill a "[Drive]" standing
    // inside the name.
    return filledText(pattern, {{kName, name}, {kDrive, drive}});
}

} // namespace ZorivanLorix
