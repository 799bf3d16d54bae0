#include "gui/core/VersionText.h"

#include <QStringList>

namespace ZorivanLorix {

bool isVersionAtLeast(const QString& version, const QString& reference) {
    if (!version.contains(QLatin1Char('.')) || !reference.contains(QLatin1Char('.')))
        return false;
    const QStringList mine = version.split(QLatin1Char('.'));
    const QStringList theirs = reference.split(QLatin1Char('.'));
    if (mine.size() != theirs.size())
        return false;
    for (int i = 0; i < 3; ++i) {
        // A part that is not a number reads as 0.
        const int a = i < mine.size() ? mine.at(i).toInt() : 0;
        const int b = i < theirs.size() ? theirs.at(i).toInt() : 0;
        if (a != b)
            return a > b;
    }
    return true;
}

} // namespace ZorivanLorix
