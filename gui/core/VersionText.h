#pragma once
// Dotted version texts ("7.6.0") as the device software and the program carry them.

#include <QString>

namespace ZorivanLorix {

// Whether version is at least reference: both must contain a dot and have as many dot-separated parts,
// then the first three parts decide, compared as numbers from the left (a part that is no number, or a
// missing third part, counts as 0); later parts are not compared.
bool isVersionAtLeast(const QString& version, const QString& reference);

} // namespace ZorivanLorix
