// A hostile package archive. Every entry is extracted as an install description naming the archive's
// own entries would have it (entry name = destination path) into the device; the first entry beside
// the archive, as the program update does; and the first entry from memory, as the package readers do,
// which inflates no further than its limit.
// Nothing may be written outside the scratch machine.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "FuzzSupport.h"
#include "cli/install/ZipExtraction.h"

using namespace ZorivanLorix;

namespace {
// The stored names of the first entries, read with minizip directly.
std::vector<std::string> entryNames(const std::string& archive) {
    std::vector<std::string> names;
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && names.size() < 8;
         status = unzGoToNextFile(zip)) {
        char name[1024] = {0};
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        names.emplace_back(name);
    }
    unzClose(zip);
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::instance();
    sandbox.reset();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string archive = sandbox.write("usertemp/ZORIVANLorix_tmp/package.zip", bytes);

    for (const std::string& name : entryNames(archive))
        extractPackage({fromUtf8(archive), fromUtf8(name), L"E:", fromUtf8(name)});
    extractPackageFiles(fromUtf8(archive));

    // However far the entry would inflate, the text stops at the limit.
    std::string out;
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    unzipFromMemory(data, &length, out);
    if (out.size() > kMaxInMemoryEntryBytes)
        std::abort();

    sandbox.checkConfined();
    return 0;
}
