#pragma once
// Runs of the real LorixCLI cancelled while they empty a folder of the device: the user's Cancel (the
// GUI's abort request), the system's end of the session (SIGTERM) or a kill, brought after a given number of
// removals below that folder (tests/support/stopping_removals.cpp), so that it lands at the same
// moment of the work on every machine. Another program's change can land there the same way.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace cancelledrun {

// Kill: SIGKILL, the back end ended at once, as the device or the power going leaves it.
enum class CancelBy { AbortRequest, EndSignal, Kill };

inline const char* nameOf(CancelBy by) {
    switch (by) {
    case CancelBy::AbortRequest:
        return "the user's Cancel";
    case CancelBy::EndSignal:
        return "SIGTERM";
    case CancelBy::Kill:
        break;
    }
    return "SIGKILL";
}

struct Cancel {
    CancelBy by = CancelBy::AbortRequest;
    std::string below;     // the folder whose removals are counted
    int afterRemovals = 1; // the cancel comes right after this removal below it
};

// Runs the document in file mode with the module loaded: right after `afterRemovals` removals below the
// folder `below`, it does what the variables of `landing` say (tests/support/stopping_removals.cpp).
inline harness::ProcessResult runLandingAtRemoval(const harness::TempTree& tree,
                                                  const harness::BackendRun& run,
                                                  const std::string& commandXml, const std::string& below,
                                                  int afterRemovals,
                                                  const std::map<std::string, std::string>& landing) {
    const std::string commands = tree.writeFile("commands.xml", commandXml);
    const std::optional<std::string> log =
        run.logPath().empty() ? std::nullopt : std::optional<std::string>(run.logPath());
    std::map<std::string, std::string> environment = run.environment();
    environment["LD_PRELOAD"] = LORIX_STOPPING_REMOVALS;
    environment["LORIX_STOP_BELOW"] = std::filesystem::canonical(below).string();
    environment["LORIX_STOP_AFTER_REMOVALS"] = std::to_string(afterRemovals);
    for (const auto& [name, value] : landing)
        environment[name] = value;
    // A sanitizer's run time wants to come first among the libraries; the module comes before it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    environment["ASAN_OPTIONS"] =
        (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : std::string()) + "verify_asan_link_order=0";
    return harness::runProgram(harness::lorixCliPath(),
                               {harness::encodeArgument(commands, run.userTempRoot(), run.backupRoot(), log)},
                               environment);
}

// Runs the document in file mode, cancelled as `cancel` says.
inline harness::ProcessResult runCancelled(const harness::TempTree& tree, const harness::BackendRun& run,
                                           const std::string& commandXml, const Cancel& cancel) {
    std::map<std::string, std::string> landing;
    if (cancel.by == CancelBy::AbortRequest)
        landing["LORIX_STOP_ABORT_FILE"] = run.workFolder() + "/ud_LorixCLI_abort.xml";
    else
        landing["LORIX_STOP_SIGNAL"] = std::to_string(cancel.by == CancelBy::Kill ? SIGKILL : SIGTERM);
    return runLandingAtRemoval(tree, run, commandXml, cancel.below, cancel.afterRemovals, landing);
}

} // namespace cancelledrun
} // namespace ZorivanLorix
