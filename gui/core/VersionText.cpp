/*
 * Compares two dotted version texts numerically, part by part, with 64-bit values for the parts.
 */
#include "gui/core/VersionText.h"

#include <QStringList>

namespace ZorivanLorix {

namespace {
qlonglong partAt(const QStringList& parts, int index) {
    return index < parts.size() ? parts.at(index).toLongLong() : 0;
}
} // namespace

bool isVersionAtLeast(const QString& version, const QString& reference) {
    const QLatin1Char dot('.');
    if (!version.contains(dot) || !reference.contains(dot))
        return false;
    const QStringList mine = version.split(dot);
    const QStringList theirs = reference.split(dot);
    if (mine.size() != theirs.size())
        return false;
    // Returns at the first difference, so 8.0.1 is at least 7.6.9 without looking further; equal
    // leading parts leave the decision to the third.
    for (int index = 0; index < 2; ++index) {
        if (partAt(mine, index) != partAt(theirs, index))
            return partAt(mine, index) > partAt(theirs, index);
    }
    return partAt(mine, 2) >= partAt(theirs, 2);
}

} // namespace ZorivanLorix
