#pragma once
// Reading an XML text of tens of megabytes without building its document: the text is gone through once,
// node by node, by the rules of the document parser every other reader here uses (tinyxml2, white space
// collapsed), so that it takes and refuses exactly the texts that parser does. The caller follows the
// elements it wants, takes their texts and attributes, and keeps only what it makes of them: a document
// would cost several times its text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

namespace ZorivanLorix {

// The start tag of an element as it stands in the text: from its "<" to its ">".
struct XmlStartTag {
    std::string_view name;
    std::string_view text;
};

class XmlScanVisitor {
public:
    virtual ~XmlScanVisitor() = default;
    // An element begins at `depth` (1: an element of the document itself). True follows it: its first
    // text, its end and the elements within it are told as well. An element not followed is still read
    // through to its end, and a fault in it fails the scan.
    virtual bool elementStarts(int depth, const XmlStartTag& tag) = 0;
    // The first node within a followed element, comments passed over (as the parser's GetText does),
    // when that node is a text: as it stands in the text, `cdata` when it is the content of a CDATA
    // section, `afterComment` when comments came before it (so it is not the element's first child). A
    // first node of any other kind (an element, an unknown node) is not told: the element then has no
    // text.
    virtual void firstText(int depth, std::string_view raw, bool cdata, bool afterComment) = 0;
    virtual void elementEnds(int depth) = 0;
};

// Goes through `text` (up to its first NUL, where the parser stops as well); false when the parser
// would refuse it. The visitor may have been told of elements before the fault.
bool scanXml(const std::string& text, XmlScanVisitor& visitor);
// Whether the parser takes `text`, found by a scan that follows no element.
bool parsesAsXml(const std::string& text);

// The values of what a scan reported, made by the parser itself from that piece alone: the same
// entities, line ends and white space rules as in the whole document.
class XmlPieceValues {
public:
    // The element's text; empty for a piece the parser does not take (which a scan never reports).
    std::string text(std::string_view raw, bool cdata);
    // The element of the start tag alone, for its attributes; valid until the next call, null for a
    // piece the parser does not take.
    const tinyxml2::XMLElement* startTag(const XmlStartTag& tag);

private:
    tinyxml2::XMLDocument m_document{true, tinyxml2::COLLAPSE_WHITESPACE};
    std::string m_piece;
};

// Which elements a reader follows, and what each is to it (a value of the reader's own enumeration of
// at most 64 roles): the first root element of its name, and below it the children a table names by
// their parent's role, each of them or only the first of its name in each parent (what a parsed
// document's FirstChildElement gives).
template <typename Role> struct XmlChildRule {
    Role parent;
    const char* name;
    Role role;
    bool firstOnly;
};

template <typename Role> class XmlElementWalk {
public:
    template <std::size_t N>
    XmlElementWalk(const char* rootName, Role root, const XmlChildRule<Role> (&rules)[N])
        : m_rootName(rootName), m_root(root), m_rules(rules), m_ruleCount(N) {}

    // The role of an element beginning within the innermost followed one (or at the document's level),
    // now followed itself; none for an element not followed.
    std::optional<Role> enter(std::string_view name) {
        const std::optional<Role> role = roleOf(name);
        if (role) {
            m_open.push_back(*role);
            // An element newly followed: the first of each child name has not been seen in it yet.
            for (std::size_t i = 0; i < m_ruleCount; ++i)
                if (m_rules[i].parent == *role)
                    m_seen &= ~bit(m_rules[i].role);
        }
        return role;
    }
    Role leave() {
        const Role role = m_open.back();
        m_open.pop_back();
        return role;
    }
    Role current() const { return m_open.back(); }
    bool sawRoot() const { return (m_seen & bit(m_root)) != 0; }

private:
    static std::uint64_t bit(Role role) { return std::uint64_t(1) << static_cast<unsigned>(role); }

    std::optional<Role> roleOf(std::string_view name) {
        if (m_open.empty()) {
            if (name != m_rootName || sawRoot())
                return std::nullopt;
            m_seen |= bit(m_root);
            return m_root;
        }
        for (std::size_t i = 0; i < m_ruleCount; ++i) {
            const XmlChildRule<Role>& rule = m_rules[i];
            if (rule.parent != m_open.back() || name != rule.name)
                continue;
            if (rule.firstOnly) {
                if (m_seen & bit(rule.role))
                    return std::nullopt;
                m_seen |= bit(rule.role);
            }
            return rule.role;
        }
        return std::nullopt;
    }

    std::string_view m_rootName;
    Role m_root;
    const XmlChildRule<Role>* m_rules;
    std::size_t m_ruleCount;
    std::vector<Role> m_open;
    std::uint64_t m_seen = 0;
};

} // namespace ZorivanLorix
