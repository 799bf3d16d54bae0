// The device's update registry (updates.xml): reading it, and writing back what was read. The written
// form is the stored form (XML entry keys are written in their split form, files the registry does not
// keep are left out), so the test is that the stored form is stable: writing what was read back from a
// written registry gives the same file, with every package (and its header) still there. A registry
// that changed or lost packages on each rewrite would make later uninstallations miss files.
//
// The back end cuts a text at its first byte that is no UTF-8 (Utf8Text), which may leave a blank at
// its end that the stored form then drops: such a text is lossy by design, so the comparisons are made
// only for registries that are UTF-8 throughout. Every input is read and written all the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tinyxml2.h>
#include <utf8.h>

#include "cli/device/UpdatesXml.h"
#include "cli/device/UpdatesXmlReading.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<UpdateEntry> entries;
    if (!readRegistryText(input, entries))
        return 0;

    tinyxml2::XMLPrinter written;
    UpdatesXml::printDocument(entries, written);
    std::vector<UpdateEntry> again;
    if (!readRegistryText(written.CStr(), again)) {
        std::fprintf(stderr, "the written registry does not parse\n");
        std::abort();
    }
    if (!utf8::is_valid(input.begin(), input.end()))
        return 0;
    if (again.size() != entries.size()) {
        std::fprintf(stderr, "the written registry reads back %zu entries instead of %zu\n", again.size(),
                     entries.size());
        std::abort();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (again[i].info() != entries[i].info()) {
            std::fprintf(stderr, "the header of entry %zu reads back changed\n", i);
            std::abort();
        }
    }
    tinyxml2::XMLPrinter rewritten;
    UpdatesXml::printDocument(again, rewritten);
    if (std::string(rewritten.CStr()) != written.CStr()) {
        std::fprintf(stderr, "a rewritten registry differs from the first written one:\n%s\n----\n%s\n",
                     written.CStr(), rewritten.CStr());
        std::abort();
    }
    return 0;
}
