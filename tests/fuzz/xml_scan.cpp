// The scan of large XML texts against the document parser it stands in for: both must take or refuse
// the same text, and a taken text must give the same elements, attributes and element texts (the first
// text after any comments, and whether it is the element's very first node). Any difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/XmlScan.h"

using namespace ZorivanLorix;

namespace {

class Recorder : public XmlScanVisitor {
public:
    bool elementStarts(int depth, const XmlStartTag& tag) override {
        std::string line = "<" + std::to_string(depth) + ":" + std::string(tag.name);
        const tinyxml2::XMLElement* element = m_values.startTag(tag);
        if (!element)
            line += " REFUSED";
        for (const tinyxml2::XMLAttribute* a = element ? element->FirstAttribute() : nullptr; a;
             a = a->Next())
            line += std::string(" ") + a->Name() + "=" + a->Value();
        lines.push_back(line + ">");
        return true;
    }
    void firstText(int /*depth*/, std::string_view raw, bool cdata, bool afterComment) override {
        lines.push_back((afterComment ? "!=" : "=") + m_values.text(raw, cdata));
    }
    void elementEnds(int depth) override { lines.push_back("</" + std::to_string(depth) + ">"); }

    std::vector<std::string> lines;

private:
    XmlPieceValues m_values;
};

void walk(const tinyxml2::XMLElement* element, int depth, std::vector<std::string>& lines) {
    std::string line = "<" + std::to_string(depth) + ":" + element->Name();
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        line += std::string(" ") + a->Name() + "=" + a->Value();
    lines.push_back(line + ">");
    if (const char* text = element->GetText()) {
        const tinyxml2::XMLNode* first = element->FirstChild();
        lines.push_back((first && first->ToText() ? "=" : "!=") + std::string(text));
    }
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement())
        walk(child, depth + 1, lines);
    lines.push_back("</" + std::to_string(depth) + ">");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    const bool parsed = document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
    Recorder recorder;
    const bool scanned = scanXml(text, recorder);
    if (parsed != scanned) {
        std::fprintf(stderr, "the parser %s the text, the scan %s it\n", parsed ? "takes" : "refuses",
                     scanned ? "takes" : "refuses");
        std::abort();
    }
    if (!parsed)
        return 0;
    std::vector<std::string> lines;
    for (const tinyxml2::XMLElement* element = document.FirstChildElement(); element;
         element = element->NextSiblingElement())
        walk(element, 1, lines);
    if (lines != recorder.lines) {
        std::fprintf(stderr, "the scan reads the text otherwise than the parser\n");
        std::abort();
    }
    return 0;
}
