#pragma once
// What the XML scan reports of a text and what the document parser makes of it, in one form, for the
// tests and the fuzz target that hold the two against each other: each element as "<depth:name
// attributes>", its text as "=text" ("!=" when comments come before it) and its end as "</depth>".

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/XmlScan.h"

namespace xmlscanrecord {

using namespace ZorivanLorix;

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

inline void walk(const tinyxml2::XMLElement* element, int depth, std::vector<std::string>& lines) {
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

struct Outcome {
    bool taken = false;
    std::vector<std::string> lines; // empty for a refused text
};

inline Outcome parsed(const std::string& text) {
    Outcome outcome;
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    outcome.taken = document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
    if (outcome.taken)
        for (const tinyxml2::XMLElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement())
            walk(e, 1, outcome.lines);
    return outcome;
}

inline Outcome scanned(const std::string& text) {
    Outcome outcome;
    Recorder recorder;
    outcome.taken = scanXml(text, recorder);
    if (outcome.taken)
        outcome.lines = recorder.lines;
    return outcome;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace xmlscanrecord
