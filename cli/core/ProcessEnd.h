#pragma once
// The end of the process after an unrecoverable failure in the middle of writing to the device, and the
// one seam through which tests replace it.

namespace ZorivanLorix {

// A stand-in for the end of the process; tests install one that returns, and the caller then goes on
// with its failure answer.
using ProcessExitFunction = void (*)(int exitCode);

// Installs the stand-in every later endProcess calls; nullptr restores the real end of the process.
void setProcessExitStandIn(ProcessExitFunction standIn);

// Ends the process with `code` at once, without the orderly end of main, so that the pending-action
// file stays on the device and the GUI knows the work did not finish. With a stand-in installed, calls
// it instead and returns.
void endProcess(int code);

} // namespace ZorivanLorix
