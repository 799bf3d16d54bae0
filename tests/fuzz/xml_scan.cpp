// The scan of large XML texts against the document parser it stands in for: both must take or refuse
// the same text, and a taken text must give the same elements, attributes and element texts (the first
// text after any comments, and whether it is the element's very first node). Any difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "XmlScanRecord.h"

using namespace xmlscanrecord;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome expected = parsed(text);
    const Outcome actual = scanned(text);
    if (expected.taken != actual.taken) {
        std::fprintf(stderr, "the parser %s the text, the scan %s it\n", expected.taken ? "takes" : "refuses",
                     actual.taken ? "takes" : "refuses");
        std::abort();
    }
    if (expected.lines != actual.lines) {
        std::fprintf(stderr, "the scan reads the text otherwise than the parser:\n%s----\n%s",
                     joined(expected.lines).c_str(), joined(actual.lines).c_str());
        std::abort();
    }
    return 0;
}
