#pragma once
// Dotted version texts ("7.6.0") compared part by part as numbers.

#include <QString>

namespace ZorivanLorix {

// True when both texts have a dot and the same number of parts, and version's first three parts are
// at least reference's (numerically, from the left; a missing third part counts as 0).
bool isVersionAtLeast(const QString& version, const QString& reference);

} // namespace ZorivanLorix
