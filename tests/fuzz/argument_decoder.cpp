// The back end's one command-line argument: base64 of "source|tempRoot|backupRoot[|logFile]".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands/BackendMain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    std::vector<std::wstring> fields;
    const bool decoded = ZorivanLorix::decodeBackendArgument(argument, fields);
    // A decoded argument always has the three or four fields the run reads by index.
    if (decoded && fields.size() != 3 && fields.size() != 4)
        std::abort();
    return 0;
}
