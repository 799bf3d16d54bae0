// A storage's version description with its update registry, as GET_INFO reads them from the device:
// the input is version.xml, and after a NUL byte, updates.xml. Map digests are computed, so the map
// files the registry names are read; a backup copy of the description is written on the device.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "cli/core/MD5.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/ClientVersionXmlFile.h"
#include "cli/device/VersionXml.h"

using namespace ZorivanLorix;

namespace {
std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::instance();
    sandbox.reset();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    sandbox.write("device/ZORIVAN/version.xml", input.substr(0, split));
    if (split != std::string::npos)
        sandbox.write("device/ZORIVAN/updates.xml", input.substr(split + 1));
    // A map and a file beside the device, for registries that name them.
    sandbox.write("device/ZORIVAN/MAP/europe.map", std::string(3000, 'm'));
    sandbox.write("card/ZORIVAN/MAP/card.map", "card map");
    const std::string outside = sandbox.write("outside.map", "beside the device, never to be read");
    const std::wstring outsideDigest = md5OfFileStart(fromUtf8(outside));

    computeMapsInfo = true;
    {
        ClientVersionXmlFile file(L"E:");
        ClientUpdatesXmlFile updates(L"E:", false);
        VersionXml description(&file, &updates, L"F:");
        (void)description.software();
        for (const ClientMap& map : description.maps()) {
            if (lowered(map.getMd5()) == lowered(outsideDigest)) {
                std::fprintf(stderr, "ESCAPE: a map digest was read from a file beside the device\n");
                std::abort();
            }
        }
        (void)description.apps();
        (void)description.contents();
    }
    sandbox.checkConfined();
    return 0;
}
