#pragma once
// The name of the running system that the account server receives as "platform" and the feedback form
// shows.

#include <QString>

namespace ZorivanLorix {

// The system's pretty name from /etc/os-release (or /usr/lib/os-release); "not detected" when neither
// names one.
QString windowsVersionName();
// The same, read from the given os-release files in turn.
QString windowsVersionName(const QStringList& osReleasePaths);

} // namespace ZorivanLorix
