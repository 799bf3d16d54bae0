#pragma once
// The dotted version comparison of the update checks (program and device software).

#include <QString>

namespace ZorivanLorix {

// Whether `version` is at least `reference`, both "major.minor.patch". Versions without a dot, or with
// a different number of parts, never count as at least; a part that is not a number reads as 0, a
// missing third part as 0, and parts after the third are not compared.
bool isVersionAtLeast(const QString& version, const QString& reference);

} // namespace ZorivanLorix
