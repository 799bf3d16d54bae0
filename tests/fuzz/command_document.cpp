// The command document as the GUI hands it over (file mode): the loader and every command's reader,
// including the package readers that unpack the embedded install descriptions. Readers may write the
// pending-action file on the device; nothing may land outside the scratch machine.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "cli/commands/CommandQueue.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::instance();
    sandbox.reset();
    const std::string file =
        sandbox.write("commands.xml", std::string(reinterpret_cast<const char*>(data), size));
    {
        CommandQueue queue;
        queue.loadCommandXml(fromUtf8(file), fromUtf8(sandbox.userTemp()), fromUtf8(sandbox.backups()));
        for (std::size_t i = 0; i < queue.recordCount(); ++i)
            (void)queue.record(i);
        (void)queue.indicatorFilePath();
    }
    sandbox.checkConfined();
    return 0;
}
