/*
 * Reads and writes values in tinyxml2 documents by a small path language, and loads and saves
 * those documents. A path is parsed into steps and walked one sibling list at a time from the
 * context node; the matched elements then give or take their text through a text node that is
 * added where none leads, so even a read can change the tree. Plain paths of names take a shorter
 * walk that builds no steps. Files are read up to a size limit and parsed with white space
 * collapsed; output comes from a printer's buffer or is streamed by the printer itself.
 */
#include "cli/core/XmlPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

#include <unistd.h>

namespace ZorivanLorix {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLText;

// The fields that are not empty tell the form of the step. file[2] sets index, file@id='a' sets
// attributeName and attributeValue, and file&@id&info sets group, attributeName "id" and childName
// "info".
struct PathStep {
    std::string name;
    std::string index;
    std::string attributeName;
    std::string attributeValue;
    std::string childName;
    bool group = false;
};

// Paths come from the program and from install descriptions; a malformed one selects nothing.
class XmlPathQuery {
public:
    // A failed parse can leave some steps behind, so both walks test m_valid before they use
    // m_steps.
    explicit XmlPathQuery(const std::string& path) { m_valid = parsePath(path); }

    void selectNodes(XMLNode* context);
    void selectOrCreateNodes(XMLNode* context);
    const std::vector<XMLElement*>& results() const { return m_results; }
    XMLText* firstResultTextNode();

private:
    bool parsePath(const std::string& path);
    void addResult(XMLElement* element);
    void addGroup(XMLElement* first, const PathStep& step);
    XMLElement* createFrom(std::size_t stepIndex, XMLElement* remembered, XMLNode* context);

    std::vector<PathStep> m_steps;
    bool m_valid = false;
    // The document owns these elements; the pointers hold only as long as the elements stay in it.
    // Nothing clears the list, so a query object serves one selection.
    std::vector<XMLElement*> m_results;
};

// A slash ends a plain name, while a marker turns the name collected so far into a step of its own
// kind. An empty name adds no step at a slash, so "//a/b/" gives just a and b.
bool XmlPathQuery::parsePath(const std::string& path) {
    std::string token;
    std::size_t i = 0;
    const std::size_t n = path.size();
    while (i < n) {
        const char c = path[i];
        if (c == '/') {
            if (!token.empty())
                m_steps.push_back(PathStep{token, {}, {}, {}, {}, false});
            token.clear();
            ++i;
        } else if (c == '[') {
            PathStep step;
            step.name = token;
            ++i;
            while (i < n && path[i] != ']')
                step.index.push_back(path[i++]);
            if (i < n)
                ++i; // the "]"
            m_steps.push_back(step);
            // Cleared so that the slash after the bracket finds no name and adds no second step:
            // a[2]/b gives two steps, not three.
            token.clear();
        } else if (c == '@') {
            PathStep step;
            step.name = token;
            ++i;
            std::string collected;
            bool quoted = false;
            while (i < n && path[i] != '/') {
                if (path[i] == '=') {
                    step.attributeName = collected;
                    ++i;
                } else if (path[i] == '\'') {
                    // The value runs to the next quote, so it may hold a slash or a bracket
                    // without ending the step. There is no escape for a quote inside it.
                    const std::size_t close = path.find('\'', i + 1);
                    if (close == std::string::npos)
                        return false;
                    step.attributeValue = path.substr(i + 1, close - i - 1);
                    quoted = true;
                    i = close + 1;
                } else {
                    collected.push_back(path[i++]);
                }
            }
            // An empty attributeValue means "no attribute condition" to the walks, so a step with
            // empty quotes would match by name alone. The whole path is refused instead.
            if (quoted && step.attributeValue.empty())
                return false;
            m_steps.push_back(step);
            token.clear();
        } else if (c == '&') {
            PathStep step;
            step.name = token;
            step.group = true;
            ++i;
            if (i < n && path[i] == '@') {
                ++i;
                while (i < n && path[i] != '&')
                    step.attributeName.push_back(path[i++]);
                if (i >= n)
                    return false;
                ++i; // the second "&"
            } else if (i < n && path[i] == '&') {
                ++i;
            } else {
                return false;
            }
            while (i < n && path[i] != '/')
                step.childName.push_back(path[i++]);
            m_steps.push_back(step);
            token.clear();
        } else {
            token.push_back(c);
            ++i;
        }
    }
    if (!token.empty())
        m_steps.push_back(PathStep{token, {}, {}, {}, {}, false});
    if (m_steps.empty())
        return false;
    // A name is empty when a marker has none before it, as in "/[2]", or when two markers share
    // one name: a[2]@x='y' parses as a[2] and a nameless step. One such step makes the whole path
    // invalid.
    for (const PathStep& step : m_steps) {
        if (step.name.empty())
            return false;
    }
    return true;
}

bool hasName(const XMLElement* element, const std::string& name) {
    return element->Name() && name == element->Name();
}

// Looks at the value of the first attribute alone and does not compare its name. The order of
// attributes in the document therefore decides whether a step matches.
bool firstAttributeIs(const XMLElement* element, const std::string& value) {
    const tinyxml2::XMLAttribute* attribute = element->FirstAttribute();
    return attribute && value == attribute->Value();
}

// A document as context stands for its root element and the root's later siblings.
XMLElement* firstCandidate(XMLNode* context) {
    if (context->ToDocument())
        return context->FirstChildElement();
    // An element as context is itself the first candidate: the first step names that element or a
    // later sibling, not a child of it.
    return context->ToElement();
}

// Compares pointers, so two elements with equal content are both kept, in the order found. Each
// add scans the list: 1000 matches cost about 500,000 comparisons.
void XmlPathQuery::addResult(XMLElement* element) {
    for (XMLElement* known : m_results) {
        if (known == element)
            return;
    }
    m_results.push_back(element);
}

// Adds each sibling whose first attribute has the wanted name, directly followed by its first
// child called childName. An element without that child is added alone, so the results need not
// come in pairs.
void XmlPathQuery::addGroup(XMLElement* first, const PathStep& step) {
    for (XMLElement* candidate = first; candidate; candidate = candidate->NextSiblingElement()) {
        if (!hasName(candidate, step.name))
            continue;
        const tinyxml2::XMLAttribute* attribute = candidate->FirstAttribute();
        if (step.attributeName.empty() || !attribute || step.attributeName != attribute->Name())
            continue;
        addResult(candidate);
        if (XMLElement* child = candidate->FirstChildElement(step.childName.c_str()))
            addResult(child);
    }
}

// Each step but the last settles on one element and does not go back: for /r/a/b only the first a
// is searched, even when just the second one holds a b. The last step collects all its matches.
void XmlPathQuery::selectNodes(XMLNode* context) {
    if (!m_valid || !context)
        return;
    XMLElement* candidates = firstCandidate(context);
    for (std::size_t k = 0; k < m_steps.size(); ++k) {
        const PathStep& step = m_steps[k];
        const bool last = k + 1 == m_steps.size();
        // An empty index also gives 0 here, so the code below tests step.index itself before it
        // uses the number.
        const int index = std::atoi(step.index.c_str());
        if (!last) {
            XMLElement* picked = nullptr;
            int counted = 0;
            for (XMLElement* candidate = candidates; candidate && !picked;
                 candidate = candidate->NextSiblingElement()) {
                if (!hasName(candidate, step.name))
                    continue;
                if (!step.attributeValue.empty()) {
                    if (firstAttributeIs(candidate, step.attributeValue))
                        picked = candidate;
                } else if (!step.index.empty()) {
                    // Indices count from 0 among the siblings of this name, and start afresh at
                    // each step: a[1] picks the second a. selectOrCreateNodes counts differently.
                    if (counted++ == index)
                        picked = candidate;
                } else {
                    picked = candidate;
                }
            }
            if (!picked || !picked->FirstChildElement())
                return;
            candidates = picked->FirstChildElement();
            continue;
        }
        // A group counts as such only in the last step; earlier in a path it picks the first
        // element of its name.
        if (step.group) {
            for (XMLElement* candidate = candidates; candidate; candidate = candidate->NextSiblingElement()) {
                if (hasName(candidate, step.name)) {
                    // addGroup goes through the remaining siblings itself, so this loop only has
                    // to find where to start.
                    addGroup(candidate, step);
                    break;
                }
            }
            return;
        }
        int counted = 0;
        for (XMLElement* candidate = candidates; candidate; candidate = candidate->NextSiblingElement()) {
            if (!hasName(candidate, step.name))
                continue;
            if (!step.attributeValue.empty()) {
                if (firstAttributeIs(candidate, step.attributeValue))
                    addResult(candidate);
            } else if (!step.index.empty()) {
                if (counted++ == index) {
                    addResult(candidate);
                    break;
                }
            } else {
                addResult(candidate);
            }
        }
    }
}

// Builds the steps from stepIndex to the end as one chain and returns its innermost element. With
// /a/b/c and only a present, stepIndex is 1 and remembered is a; b and c are made, and c is
// returned. With nothing matched yet, the chain goes into the document, or beside the context
// element.
XMLElement* XmlPathQuery::createFrom(std::size_t stepIndex, XMLElement* remembered, XMLNode* context) {
    XMLNode* parent = remembered;
    if (!parent)
        parent = context->ToDocument() ? context : context->Parent();
    // An element that hangs in no tree has no parent to take a sibling, so nothing can be created
    // for it.
    if (!parent)
        return nullptr;
    tinyxml2::XMLDocument* document = parent->GetDocument();
    XMLElement* made = nullptr;
    for (std::size_t k = stepIndex; k < m_steps.size(); ++k) {
        const PathStep& step = m_steps[k];
        made = document->NewElement(step.name.c_str());
        // Being the first attribute of the new element, it lets firstAttributeIs find the element
        // by the same path next time. An index leaves no such trace: the element is simply
        // appended after the existing children.
        if (!step.attributeValue.empty())
            made->SetAttribute(step.attributeName.c_str(), step.attributeValue.c_str());
        // The empty text goes in before any child of the chain is added. It is thus the first
        // child, where textNodeOf looks, and setXmlText can fill it without adding a node.
        made->InsertEndChild(document->NewText(""));
        parent->InsertEndChild(made);
        parent = made;
    }
    return made;
}

// Walks like selectNodes, but the first step without a match has the rest of the path created from
// there. Existing elements are left in place and a match is preferred to a new element.
void XmlPathQuery::selectOrCreateNodes(XMLNode* context) {
    if (!m_valid || !context)
        return;
    // One counter for the whole walk, as the stored documents' index paths were written against it.
    int counter = 0;
    XMLElement* remembered = nullptr;
    XMLElement* candidates = firstCandidate(context);
    for (std::size_t k = 0; k < m_steps.size(); ++k) {
        const PathStep& step = m_steps[k];
        const bool last = k + 1 == m_steps.size();
        const int index = std::atoi(step.index.c_str());
        if (!last) {
            XMLElement* picked = nullptr;
            for (XMLElement* candidate = candidates; candidate && !picked;
                 candidate = candidate->NextSiblingElement()) {
                if (!hasName(candidate, step.name))
                    continue;
                if (!step.index.empty()) {
                    // Counted before the comparison, so from a fresh counter a[1] picks the first
                    // a, where selectNodes would pick the second.
                    ++counter;
                    if (counter == index)
                        picked = candidate;
                } else if (!step.attributeValue.empty()) {
                    if (firstAttributeIs(candidate, step.attributeValue))
                        picked = candidate;
                } else {
                    picked = candidate;
                }
            }
            if (!picked) {
                // createFrom builds all the remaining steps at once, so the walk ends here whether
                // or not it succeeded.
                if (XMLElement* made = createFrom(k, remembered, context))
                    addResult(made);
                return;
            }
            // Kept as the parent for createFrom should the next step find nothing. An element
            // without children is no dead end here: its empty candidate list leads to creation.
            remembered = picked;
            candidates = picked->FirstChildElement();
            continue;
        }
        if (step.group) {
            for (XMLElement* candidate = candidates; candidate; candidate = candidate->NextSiblingElement()) {
                if (hasName(candidate, step.name)) {
                    addGroup(candidate, step);
                    break;
                }
            }
        } else {
            for (XMLElement* candidate = candidates; candidate; candidate = candidate->NextSiblingElement()) {
                if (!hasName(candidate, step.name))
                    continue;
                if (!step.index.empty()) {
                    // The last step compares before it counts, and goes on from the count the
                    // earlier steps left. In /r/a[2]/b[2] the second a leaves the counter at 2, so
                    // the first b is the hit.
                    const bool hit = counter == index;
                    ++counter;
                    if (hit) {
                        addResult(candidate);
                        break;
                    }
                } else if (!step.attributeValue.empty()) {
                    if (firstAttributeIs(candidate, step.attributeValue))
                        addResult(candidate);
                } else {
                    addResult(candidate);
                }
            }
        }
        if (m_results.empty()) {
            if (XMLElement* made = createFrom(k, remembered, context))
                addResult(made);
        }
    }
}

// The text node of a selected element: its first child when that is a text, else a new empty text
// node put in front of its first child element.
XMLText* textNodeOf(XMLElement* element) {
    // Only the very first child counts as the text: a text that follows a comment or a child
    // element is not found, and a new node is added.
    XMLNode* first = element->FirstChild();
    if (first && first->ToText())
        return first->ToText();
    // The document keeps the empty text, so a later save writes an empty content, not an empty tag.
    XMLText* text = element->GetDocument()->NewText("");
    XMLElement* firstChildElement = element->FirstChildElement();
    if (!firstChildElement) {
        element->InsertEndChild(text);
    } else if (XMLNode* before = firstChildElement->PreviousSibling()) {
        // Something other than an element, such as a comment, comes first; the text goes between
        // it and the first child element.
        element->InsertAfterChild(before, text);
    } else {
        element->InsertFirstChild(text);
    }
    return text;
}

// Works on the first match alone and may add a text node to it. Null means that nothing was
// selected.
XMLText* XmlPathQuery::firstResultTextNode() {
    return m_results.empty() ? nullptr : textNodeOf(m_results.front());
}

// A path of element names alone ("/update/name"): no index, attribute or group step.
bool isPlainPath(const std::string& path) {
    // These are the characters that make parsePath leave a plain name. Any other, such as an
    // equals sign or a closing bracket, is part of the name on both routes.
    return path.find_first_of("[@&") == std::string::npos;
}

// The step is `length` bytes of the path, and may hold a NUL byte: the name is measured first, never
// read past its end.
bool stepIs(const XMLElement* element, const char* name, std::size_t length) {
    const char* own = element->Name();
    // Measuring up to length + 1 bytes is enough to tell a longer name apart: for the step "ab"
    // the element "abc" measures 3, not 2. The comparison then runs only over bytes both names
    // have.
    return own && ::strnlen(own, length + 1) == length && std::memcmp(own, name, length) == 0;
}

// What selectNodes yields first for a plain path, without building the query: registries and version
// descriptions are read with a few such paths per entry, thousands of entries at a time.
XMLElement* firstPlainMatch(XMLNode* context, const std::string& path) {
    if (!context)
        return nullptr;
    XMLElement* candidates = firstCandidate(context);
    std::size_t start = 0;
    const std::size_t n = path.size();
    while (true) {
        while (start < n && path[start] == '/')
            ++start;
        if (start >= n)
            return nullptr; // no step at all: a malformed path selects nothing
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = n;
        std::size_t next = end;
        // Slashes after the name are skipped before the test for the last step, so "/a/b/" ends at
        // b as it does in parsePath.
        while (next < n && path[next] == '/')
            ++next;
        const bool last = next >= n;
        const char* name = path.c_str() + start;
        const std::size_t length = end - start;
        XMLElement* picked = nullptr;
        for (XMLElement* candidate = candidates; candidate; candidate = candidate->NextSiblingElement()) {
            if (stepIs(candidate, name, length)) {
                picked = candidate;
                break;
            }
        }
        if (last)
            return picked;
        if (!picked || !picked->FirstChildElement())
            return nullptr;
        candidates = picked->FirstChildElement();
        start = next;
    }
}

} // namespace

// Returns false for an element with empty text just as for a missing one, so a caller cannot tell
// the two apart. The context is not const because textNodeOf may insert an empty node.
bool queryXmlText(tinyxml2::XMLNode* context, const std::string& path, std::string& text) {
    text.clear();
    XMLText* node = nullptr;
    if (isPlainPath(path)) {
        if (XMLElement* found = firstPlainMatch(context, path))
            node = textNodeOf(found);
    } else {
        XmlPathQuery query(path);
        query.selectNodes(context);
        node = query.firstResultTextNode();
    }
    if (!node)
        return false;
    text = node->Value() ? node->Value() : "";
    // Adjacent text nodes are joined, since one value can be stored as several CDATA sections;
    // pushTextAsItStands writes it so when it has to cut.
    for (const XMLNode* next = node->NextSibling(); next && next->ToText(); next = next->NextSibling())
        text += next->Value() ? next->Value() : "";
    return !text.empty();
}

// Leaves value as it was when there is no text, so a caller can set a default beforehand. Text
// that is there always gives true, whatever parseNarrowInt makes of it.
bool queryXmlInt(tinyxml2::XMLNode* context, const std::string& path, int& value) {
    std::string text;
    if (!queryXmlText(context, path, text))
        return false;
    value = parseNarrowInt(text);
    return true;
}

// Builds the query even for a plain path, as all matches are wanted and not just the first.
// Entries are appended to texts, and an element that does not begin with a text is skipped, so
// positions in the list need not match positions in the document.
bool queryXmlTextList(tinyxml2::XMLNode* context, const std::string& path, std::vector<std::string>& texts) {
    XmlPathQuery query(path);
    query.selectNodes(context);
    for (XMLElement* element : query.results()) {
        XMLNode* first = element->FirstChild();
        if (first && first->ToText())
            texts.push_back(first->Value() ? first->Value() : "");
    }
    return !texts.empty();
}

namespace {
// What a whitespace-collapsing parse changes: white space at either end, a run of it, or any white
// space but the blank.
bool foldsWhenRead(const std::string& text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isSpace(text[i]))
            continue;
        // Only a single blank between two other characters survives: "a b" passes, "a  b" does
        // not. The test for the last position must come before the look at the next character.
        if (text[i] != ' ' || i == 0 || i + 1 == text.size() || isSpace(text[i + 1]))
            return true;
    }
    return false;
}
} // namespace

// Ordinary text is pushed when collapsing would not change it. Otherwise it goes into CDATA, where
// the parser does not collapse white space.
void pushTextAsItStands(tinyxml2::XMLPrinter& printer, const std::string& text) {
    if (!foldsWhenRead(text)) {
        printer.PushText(text.c_str());
        return;
    }
    // A CDATA section cannot hold its own end: "]]>" is cut after its "]]".
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = text.find("]]>", from);
        // For "a]]> " the cut is at 1 and the end at 3, giving the sections "a]]" and "> ". The
        // next search starts at the ">", so it cannot find the same mark again.
        const std::size_t end = cut == std::string::npos ? text.size() : cut + 2;
        printer.PushText(text.substr(from, end - from).c_str(), true);
        if (cut == std::string::npos)
            break;
        from = end;
    }
}

// Creates whatever the path lacks. It fails for a malformed path, a null context, or a context
// with no parent to hold a new element.
bool setXmlText(tinyxml2::XMLNode* context, const std::string& path, const std::string& text) {
    XmlPathQuery query(path);
    query.selectOrCreateNodes(context);
    XMLText* node = query.firstResultTextNode();
    if (!node)
        return false;
    // tinyxml2 copies the string, so the caller's text need not outlive the call. An empty text
    // leaves the node in place with an empty value.
    node->SetValue(text.c_str());
    return true;
}

namespace {
// Documents are parsed whitespace-collapsed; the caller's document may have been built in another mode,
// so the parse goes through a collapsing document and is copied over.
bool parseCollapsed(tinyxml2::XMLDocument& document, const char* text, std::size_t length) {
    // A document made in that mode takes the parse itself: a copy of a large description (thousands of
    // file entries) would cost as much again.
    if (document.WhitespaceMode() == tinyxml2::COLLAPSE_WHITESPACE && document.ProcessEntities()) {
        if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
            // Clearing also resets the error tinyxml2 recorded, so the caller learns that the
            // parse failed but not why. An empty text counts as a failure too.
            document.Clear();
            return false;
        }
        return true;
    }
    // tinyxml2 fixes both settings when a document is constructed, hence a second document instead
    // of a switch on the caller's.
    tinyxml2::XMLDocument parsed(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (parsed.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        document.Clear();
        return false;
    }
    // The copy clears its target first, so nothing of the document's earlier content remains.
    parsed.DeepCopy(&document);
    return true;
}
} // namespace

bool readXmlFileText(const std::wstring& path, std::string& content) {
    content.clear();
    // Refused before a byte is read when it is larger than a document may be, or no regular file; read
    // through the descriptor that was checked, and never past the limit should the file grow meanwhile.
    const platform::OutsideFile file = platform::openOutsideFile(toDiskName(path), platform::OpenUse::Read,
                                                                 static_cast<std::int64_t>(kMaxXmlFileBytes));
    if (!file.ok())
        return false;
    content.reserve(static_cast<std::size_t>(file.size));
    char buffer[65536];
    bool readFailed = false;
    // Reading goes on at exactly the limit, because only one more read tells a file that ends
    // there from one that is longer. The content can pass the limit by at most one buffer before
    // it is refused.
    while (content.size() <= kMaxXmlFileBytes) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        // A signal interrupted the call before any byte arrived; that is no error of the file.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            readFailed = got < 0;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(file.fd);
    // Partly read content is dropped, so a false result comes with an empty string.
    if (readFailed || content.size() > kMaxXmlFileBytes) {
        content.clear();
        return false;
    }
    return true;
}

// The document is left empty on failure, whether the read or the parse failed, and never keeps its
// earlier content.
bool loadXmlFile(tinyxml2::XMLDocument& document, const std::wstring& path) {
    std::string content;
    if (!readXmlFileText(path, content)) {
        document.Clear();
        return false;
    }
    return parseCollapsed(document, content.data(), content.size());
}

namespace {
// The path queries leave empty text nodes in elements they read or create. Beside child elements such
// a node carries nothing, but tinyxml2 would then print the children inline; skipping it keeps the
// one-element-per-line layout. An element whose only child is an empty text still prints as an empty
// content, not as an empty-element tag.
class DocumentPrinter : public tinyxml2::XMLPrinter {
public:
    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        const bool empty = !value || !*value;
        // Returning true without printing lets the traversal go on; the node itself stays in the
        // document.
        if (empty && !text.CData() && (text.PreviousSiblingElement() || text.NextSiblingElement()))
            return true;
        return tinyxml2::XMLPrinter::Visit(text);
    }
};
} // namespace

bool saveXmlFile(const tinyxml2::XMLDocument& document, const std::wstring& path) {
    DocumentPrinter printer;
    document.Print(&printer);
    return savePrintedXml(printer, path);
}

// The printer must be one made without a stream, since a streaming printer leaves this buffer
// empty. CStrSize counts the closing NUL, which must not reach the file.
bool savePrintedXml(const tinyxml2::XMLPrinter& printer, const std::wstring& path) {
    // Written straight from the printer's buffer (a description of thousands of files is megabytes).
    const std::size_t size = printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize() - 1) : 0;
    return saveXmlText(printer.CStr(), size, path);
}

bool saveXmlText(const char* text, std::size_t size, const std::wstring& path) {
    // Serves only as a test for a usable path. The file is opened under the toDiskName form, which
    // restores the bytes of a name that is not UTF-8.
    const std::string native = nativePath(path);
    if (native.empty())
        return false;
    if (platform::isWriteProtected(toUtf8(path)))
        return false;
    // Through the descriptor of the one open.
    const platform::OutsideFile file = platform::openOutsideFile(toDiskName(path), platform::OpenUse::Write);
    if (!file.ok())
        return false;
    std::size_t done = 0;
    // One write may take less than it was given, so the loop continues behind the bytes already
    // accepted.
    while (done < size) {
        const ssize_t written = ::write(file.fd, text + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    // Some write errors show up only at the close, so its result counts as well. A false result
    // can leave part of the text in the file.
    const bool closed = ::close(file.fd) == 0;
    return done == size && closed;
}

// Suits output too large to hold in memory: print sends its elements to the file as it makes them,
// after the same path checks as in saveXmlText.
bool saveStreamedXml(const std::wstring& path, const std::function<void(tinyxml2::XMLPrinter&)>& print) {
    const std::string native = nativePath(path);
    if (native.empty())
        return false;
    if (platform::isWriteProtected(toUtf8(path)))
        return false;
    const platform::OutsideFile file = platform::openOutsideFile(toDiskName(path), platform::OpenUse::Write);
    return file.ok() && saveStreamedXmlTo(file.fd, print);
}

// Takes over the descriptor and closes it on success and failure alike, so the caller must not
// close or use it afterwards.
bool saveStreamedXmlTo(int fd, const std::function<void(tinyxml2::XMLPrinter&)>& print) {
    std::FILE* stream = ::fdopen(fd, "w");
    // A failed fdopen does not take the descriptor, so it has to be closed here; after success
    // fclose does that.
    if (!stream) {
        ::close(fd);
        return false;
    }
    {
        // The printer holds the stream pointer, so its scope ends before the stream is closed.
        tinyxml2::XMLPrinter printer(stream);
        print(printer);
    }
    // The printer does not report failed writes; the flush and the stream's error flag bring them
    // to light.
    const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    // fclose stands first in the condition so that the stream is closed even when writing has
    // failed.
    return std::fclose(stream) == 0 && written;
}

bool parseXmlText(tinyxml2::XMLDocument& document, const std::string& text) {
    return parseCollapsed(document, text.data(), text.size());
}

// Uses the same printer as saveXmlFile, so the string is what that function would write to a file.
std::string printXml(const tinyxml2::XMLDocument& document) {
    DocumentPrinter printer;
    document.Print(&printer);
    const int size = printer.CStrSize(); // includes the terminating NUL
    return size > 0 ? std::string(printer.CStr(), static_cast<std::size_t>(size - 1)) : std::string();
}

// A declaration must stand before the root element, hence the first place. With no text given,
// tinyxml2 supplies the standard one for version 1.0 and UTF-8. A second call would add a second
// declaration.
void addUtf8Declaration(tinyxml2::XMLDocument& document) {
    document.InsertFirstChild(document.NewDeclaration());
}

} // namespace ZorivanLorix
