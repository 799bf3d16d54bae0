/*
 * Splits two dotted versions at their dots and compares the first three parts as numbers, from the
 * left.
 */
#include "gui/core/VersionCompare.h"

#include <QStringList>

namespace ZorivanLorix {

namespace {
int part(const QStringList& parts, int index) {
    return index < parts.size() ? parts.at(index).toInt() : 0;
}
} // namespace

bool isVersionAtLeast(const QString& version, const QString& reference) {
    if (!version.contains(QLatin1Char('.')) || !reference.contains(QLatin1Char('.')))
        return false;
    const QStringList mine = version.split(QLatin1Char('.'));
    const QStringList theirs = reference.split(QLatin1Char('.'));
    if (mine.size() != theirs.size())
        return false;
    // The first differing part decides: 1.10.0 beats 1.9.5 because 10 > 9, although "10" sorts
    // before "9" as text.
    for (int index = 0; index < 2; ++index) {
        if (part(mine, index) != part(theirs, index))
            return part(mine, index) > part(theirs, index);
    }
    return part(mine, 2) >= part(theirs, 2);
}

} // namespace ZorivanLorix
