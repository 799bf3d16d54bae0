// The install description of a package (what the package commands carry, unzipped).

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "cli/install/ZipExtraction.h"
#include "cli/install/InstallXml.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::instance();
    sandbox.reset();
    InstallXml description;
    description.load(fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
    if (description.isValid()) {
        bool card = false;
        description.needsStorageCard(card);
        for (const InstallUpdate& update : description.updates()) {
            update.isComplete();
            // Every path a valid description hands on to the installers stays below its root.
            for (const InstallFile& file : update.files())
                if (!isConfinedRelativePath(file.client()))
                    std::abort();
            for (const InstallXmlEntry& entry : update.xmlEntries())
                if (!isConfinedRelativePath(entry.file()))
                    std::abort();
        }
    }
    sandbox.checkConfined();
    return 0;
}
