#pragma once
// The back end's run from its command line to its exit code.

#include <string>
#include <vector>

namespace ZorivanLorix {

// Decodes the back end's one argument (base64 of UTF-8 "source|tempRoot|backupRoot[|logFile]") into its
// fields. False when it decodes to nothing, to only quotes and blanks, or to other than 3 or 4 fields.
bool decodeBackendArgument(const std::string& argument, std::vector<std::wstring>& fields);

// The process's exit code: 0 when every command succeeded, -1 otherwise.
int backendMain(int argc, char** argv);

} // namespace ZorivanLorix
