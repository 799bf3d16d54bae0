#include "cli/core/XmlScan.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZorivanLorix {

namespace {

using tinyxml2::XMLUtil;

const char* skipSpace(const char* p) {
    while (XMLUtil::IsWhiteSpace(*p))
        ++p;
    return p;
}

bool startsWith(const char* p, const char* prefix) {
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// The parser's name: a start character, then name characters.
const char* nameEnd(const char* p) {
    if (!XMLUtil::IsNameStartChar(static_cast<unsigned char>(*p)))
        return nullptr;
    ++p;
    while (*p && XMLUtil::IsNameChar(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

enum class Closing { Open, SelfClosed, EndTag };

struct Tag {
    XmlStartTag start;
    Closing closing = Closing::Open;
};

// The node kinds in the order the parser tells them apart by their first characters.
enum class Node { Declaration, Comment, CData, Unknown, Element, Text };

Node nodeAt(const char* p) {
    if (startsWith(p, "<?"))
        return Node::Declaration;
    if (startsWith(p, "<!--"))
        return Node::Comment;
    if (startsWith(p, "<![CDATA["))
        return Node::CData;
    if (startsWith(p, "<!"))
        return Node::Unknown;
    if (*p == '<')
        return Node::Element;
    return Node::Text;
}

class Scanner {
public:
    // `end` is the text's first NUL, where the parser stops reading it.
    Scanner(const char* text, const char* end, XmlScanVisitor& visitor)
        : m_p(text), m_end(end), m_visitor(visitor) {}

    bool document() {
        if (!*m_p)
            return false;
        m_p = skipSpace(m_p);
        if (startsWith(m_p, "\xEF\xBB\xBF"))
            m_p += 3;
        if (!*m_p)
            return false;
        std::string_view endName;
        return content(0, true, endName);
    }

private:
    // The nodes within an element at `level` (0: the document itself) up to its end tag, whose name lands
    // in `endName`; at the document's level, up to the end of the text or a stray end tag, where the
    // parser stops as well. False on a fault.
    bool content(int level, bool follow, std::string_view& endName) {
        if (level + 1 >= TINYXML2_MAX_ELEMENT_DEPTH)
            return false;
        bool onlyDeclarations = true;
        bool first = true;
        bool afterComment = false;
        for (;;) {
            const char* start = m_p;
            m_p = skipSpace(m_p);
            if (!*m_p)
                return level == 0;
            const Node node = nodeAt(m_p);
            if (node == Node::Element) {
                Tag tag;
                if (!readTag(tag))
                    return false;
                if (tag.closing == Closing::EndTag) {
                    endName = tag.start.name;
                    return true;
                }
                if (!element(level + 1, follow, tag))
                    return false;
            } else if (node == Node::Text || node == Node::CData) {
                if (!text(node == Node::CData ? m_p : start, node == Node::CData,
                          follow && first && level > 0, level, afterComment))
                    return false;
            } else {
                if (node == Node::Declaration && (level != 0 || !onlyDeclarations))
                    return false;
                if (!skipPast(node == Node::Declaration ? "?>"
                              : node == Node::Comment   ? "-->"
                                                        : ">",
                              node == Node::Comment ? 4 : 2))
                    return false;
            }
            if (node != Node::Declaration)
                onlyDeclarations = false;
            // The parser's element text passes over comments before the first other node.
            if (node == Node::Comment)
                afterComment = true;
            else
                first = false;
        }
    }

    bool element(int depth, bool follow, const Tag& tag) {
        const bool followed = follow && m_visitor.elementStarts(depth, tag.start);
        if (tag.closing == Closing::Open) {
            // An element still open where the text ends has no end tag to match.
            if (!*m_p)
                return false;
            std::string_view endName;
            if (!content(depth, followed, endName) || endName != tag.start.name)
                return false;
        }
        if (followed)
            m_visitor.elementEnds(depth);
        return true;
    }

    // A text up to the next "<", or a CDATA section.
    bool text(const char* start, bool cdata, bool report, int level, bool afterComment) {
        if (cdata) {
            const char* begin = m_p + std::strlen("<![CDATA[");
            const char* end = find(begin, "]]>");
            if (!end)
                return false;
            if (report)
                m_visitor.firstText(level, std::string_view(begin, static_cast<std::size_t>(end - begin)),
                                    true, afterComment);
            m_p = end + 3;
            return true;
        }
        const char* end = find(start, '<');
        // The parser wants a character after the "<" that ends a text.
        if (!end || !end[1])
            return false;
        if (report)
            m_visitor.firstText(level, std::string_view(start, static_cast<std::size_t>(end - start)), false,
                                afterComment);
        m_p = end;
        return true;
    }

    bool skipPast(const char* terminator, std::size_t headerLength) {
        const char* end = find(m_p + headerLength, terminator);
        if (!end)
            return false;
        m_p = end + std::strlen(terminator);
        return true;
    }

    // A start, empty or end tag; attributes are read on end tags too, as the parser does.
    bool readTag(Tag& tag) {
        const char* begin = m_p;
        const char* p = skipSpace(m_p + 1);
        if (*p == '/') {
            tag.closing = Closing::EndTag;
            ++p;
        }
        const char* name = p;
        p = nameEnd(p);
        if (!p)
            return false;
        tag.start.name = std::string_view(name, static_cast<std::size_t>(p - name));
        m_attributeNames.clear();
        for (;;) {
            p = skipSpace(p);
            if (!*p)
                return false;
            if (XMLUtil::IsNameStartChar(static_cast<unsigned char>(*p))) {
                p = attribute(p);
                if (!p)
                    return false;
            } else if (*p == '>') {
                ++p;
                break;
            } else if (p[0] == '/' && p[1] == '>') {
                // Also "</name/>": the parser takes it for an empty element.
                tag.closing = Closing::SelfClosed;
                p += 2;
                break;
            } else {
                return false;
            }
        }
        if (hasRepeatedAttribute())
            return false;
        tag.start.text = std::string_view(begin, static_cast<std::size_t>(p - begin));
        m_p = p;
        return true;
    }

    // name = "value" or name = 'value'; the end of the attribute, or null.
    const char* attribute(const char* p) {
        const char* name = p;
        p = nameEnd(p);
        if (!*p)
            return nullptr;
        m_attributeNames.emplace_back(name, static_cast<std::size_t>(p - name));
        p = skipSpace(p);
        if (*p != '=')
            return nullptr;
        p = skipSpace(p + 1);
        if (*p != '"' && *p != '\'')
            return nullptr;
        const char* end = find(p + 1, *p);
        return end ? end + 1 : nullptr;
    }

    bool hasRepeatedAttribute() {
        if (m_attributeNames.size() < 2)
            return false;
        std::sort(m_attributeNames.begin(), m_attributeNames.end());
        return std::adjacent_find(m_attributeNames.begin(), m_attributeNames.end()) != m_attributeNames.end();
    }

    // The searches stop at the text's end, which the scanner knows: the C string searches would measure
    // the rest of the text again at each call where a checked build looks at what they read, which made
    // the scan of a large description take the square of its size there.
    const char* find(const char* from, char wanted) const {
        return static_cast<const char*>(std::memchr(from, wanted, static_cast<std::size_t>(m_end - from)));
    }
    const char* find(const char* from, std::string_view wanted) const {
        const std::string_view rest(from, static_cast<std::size_t>(m_end - from));
        const std::size_t at = rest.find(wanted);
        return at == std::string_view::npos ? nullptr : from + at;
    }

    const char* m_p;
    const char* const m_end;
    XmlScanVisitor& m_visitor;
    std::vector<std::string_view> m_attributeNames;
};

} // namespace

bool scanXml(const std::string& text, XmlScanVisitor& visitor) {
    const std::size_t nul = text.find('\0');
    Scanner scanner(text.c_str(), text.c_str() + (nul == std::string::npos ? text.size() : nul), visitor);
    return scanner.document();
}

bool parsesAsXml(const std::string& text) {
    class FollowsNothing : public XmlScanVisitor {
    public:
        bool elementStarts(int, const XmlStartTag&) override { return false; }
        void firstText(int, std::string_view, bool, bool) override {}
        void elementEnds(int) override {}
    } visitor;
    return scanXml(text, visitor);
}

std::string XmlPieceValues::text(std::string_view raw, bool cdata) {
    m_piece.assign(cdata ? "<a><![CDATA[" : "<a>");
    m_piece.append(raw);
    m_piece.append(cdata ? "]]></a>" : "</a>");
    if (m_document.Parse(m_piece.data(), m_piece.size()) != tinyxml2::XML_SUCCESS)
        return std::string();
    const char* value = m_document.RootElement()->GetText();
    return value ? std::string(value) : std::string();
}

const tinyxml2::XMLElement* XmlPieceValues::startTag(const XmlStartTag& tag) {
    m_piece.assign(tag.text);
    // An open start tag is made an empty one, so that it stands alone.
    if (m_piece.size() < 2 || m_piece.compare(m_piece.size() - 2, 2, "/>") != 0) {
        m_piece.pop_back();
        m_piece.append("/>");
    }
    if (m_document.Parse(m_piece.data(), m_piece.size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    return m_document.RootElement();
}

} // namespace ZorivanLorix
