#pragma once
// The store and the other core services lie below the error layer, yet a broken installation must end
// the program through the error layer's critical exception. The program registers the raiser at start;
// tests register their own.

#include <QString>
#include <functional>
#include <stdexcept>

namespace ZorivanLorix {

using CriticalErrorRaiser = std::function<void(const QString& code)>;

// Replaces the raiser; an empty one restores the default.
void setCriticalErrorRaiser(const CriticalErrorRaiser& raiser);

// Thrown when no raiser is registered, so a failure is never taken for success.
class UnhandledCriticalError : public std::runtime_error {
public:
    explicit UnhandledCriticalError(const QString& code) : std::runtime_error(code.toStdString()) {}
};

// Calls the registered raiser, which throws; throws UnhandledCriticalError should it return.
[[noreturn]] void raiseCriticalError(const QString& code);

// Set while a critical error's dialog is up, and once the system has asked the program to end (a
// signal): the program ends when the dialog closes, or the end's wait for a running back end is over,
// and until then nothing goes on under it (no back end starts, no operation is followed to its end).
// Tests whose stand-in dialog returns clear it again.
void setProgramEnding(bool ending);
bool isProgramEnding();

} // namespace ZorivanLorix

namespace ZorivanLorix {

// A configuration the program cannot run without is broken: the log line (when there is one), then
// the critical error "CG2008".
[[noreturn]] void raiseConfigurationError(const QString& logLine);

} // namespace ZorivanLorix
