#pragma once
// The numbers the back end reports about its last run: the status its status document ends with (and
// the one before it) and its exit number, and the numbers of the operations it runs. Every part of the
// GUI reads them by these names.

namespace ZorivanLorix {

// The operation was aborted (by the user, or by the back end after a failed check).
constexpr int kAbortStatus = 8;
// The back end was checking what it had written (a validation): an abort after it means the check failed.
constexpr int kValidationStatus = 17;

// The operations the progress monitor follows by their number, where more than one part starts them: the
// device read and a package's installation.
constexpr int kGetInfoOperation = 1;
constexpr int kInstallPackageOperation = 7;

// The run ended well.
constexpr int kSuccessExitCode = 1010;
// The download server refused a package: its address has expired and is asked for again.
constexpr int kExpiredAddressExitCode = 1142;

} // namespace ZorivanLorix
