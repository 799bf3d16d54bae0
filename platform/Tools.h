#pragma once
// Running a system tool: an argument vector handed to the program found on PATH, never a command
// interpreter. Internal to platform/.

#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

// Runs argv[0] (looked up on PATH) with these arguments, standard input empty, and collects what it
// writes on standard output and standard error. Answers its exit status, or -1 when it could not be
// started or ended by a signal.
int runTool(const std::vector<std::string>& argv, std::string& output);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix
