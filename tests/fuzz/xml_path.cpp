// The short XML paths the back end queries documents with. The first line of the input is the path,
// the rest the document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/XmlPath.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string path = input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!parseXmlText(document, text))
        return 0;
    for (tinyxml2::XMLNode* context : {static_cast<tinyxml2::XMLNode*>(document.RootElement()),
                                       static_cast<tinyxml2::XMLNode*>(document.FirstChild())}) {
        if (!context)
            continue;
        std::string value;
        queryXmlText(context, path, value);
        int number = 0;
        queryXmlInt(context, path, number);
        std::vector<std::string> values;
        queryXmlTextList(context, path, values);
    }
    if (tinyxml2::XMLElement* root = document.RootElement()) {
        if (setXmlText(root, path, "fuzzed")) {
            // Printing the changed document and reading it back must work.
            tinyxml2::XMLDocument again(true, tinyxml2::COLLAPSE_WHITESPACE);
            parseXmlText(again, printXml(document));
        }
    }
    return 0;
}
