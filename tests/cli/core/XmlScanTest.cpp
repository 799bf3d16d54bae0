// The scan of a large XML text must take and refuse exactly what the document parser does, and give the
// same elements, attributes and texts: the readers built on it stand in for readers of the parsed
// document. Each text is given to both, and what the scan reports is compared with a walk over the
// parsed document.

#include <gtest/gtest.h>

#include <string>

#include "tests/fuzz/XmlScanRecord.h"
#include "tests/harness/DamagedTexts.h"

namespace {

using namespace xmlscanrecord;

void expectSame(const std::string& text) {
    const Outcome expected = parsed(text);
    const Outcome actual = scanned(text);
    EXPECT_EQ(actual.taken, expected.taken) << "[" << text << "]";
    EXPECT_EQ(joined(actual.lines), joined(expected.lines)) << "[" << text << "]";
}

// A literal with the NULs in it.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string nested(int depth, const std::string& inner) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// The shapes a parser tells apart, each where its handling differs from the plain case.
TEST(XmlScanTest, TakesAndReadsTextsAsTheParserDoes) {
    const std::string cases[] = {
        // documents the parser takes
        "<install/>",
        "<?xml version=\"1.0\"?>\n<?second?><install a='1' b=\"2\"/>",
        "\xEF\xBB\xBF<install/>",
        "  \n\xEF\xBB\xBF<install/>",
        "text before<install/>",
        "<install></install></stray>everything after a stray end tag: <<< is never read",
        "<install></install x='1'>",
        "< install ></install>",
        "<install>< /install>",
        "<install a='1'b='2'/>",
        "<a><b/></a><a>second root</a>",
        "<a><!-- c -->text after a comment</a>",
        "<a><!--c--><!--d--> two </a>",
        "<a><!x>after an unknown node</a>",
        "<a><b/>after an element</a>",
        "<a>  spaced \t out \r\n text  </a>",
        "<a>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#xZZ;&bogus;&</a>",
        "<a><![CDATA[ <raw> & \r\n kept ]]>after</a>",
        "<a><![CDATA[]]></a>",
        "<a x='&amp; &#x41;\r\n' y=\"'\" z='\"'/>",
        "<a x=\"1>2\"/>",
        "<a><!DOCTYPE d [ <!ENTITY e 'f'> ]>t</a>",
        "<a></a/></a>",
        "<a>\xC3\xA9t\xC3\xA9</a>",
        "<a>\xFF\xFE bytes that are no UTF-8</a>",
        "<:a/><_b/><c-d.e/>",
        bytes("<a>text</a>\0<b>after the end"),
        nested(98, "deep"),
        // texts it refuses
        "",
        bytes("\0<a/>"),
        "   ",
        "\xEF\xBB\xBF",
        "<install/>text",
        "<install/>text<",
        "<install",
        "<install>",
        "<install></install2>",
        "<install><a></a/></install>",
        "<install><a/ ></install>",
        "<install></ install>",
        "<install a='1' a='2'/>",
        "<install a=1/>",
        "<install a/>",
        "<install a='1/>",
        "<1a/>",
        "<install/><?xml?>",
        "<install><?xml?></install>",
        "text<?xml?><a/>",
        "<a><!-- open",
        "<a><![CDATA[ open",
        "<a><!unknown",
        "<a><?pi",
        bytes("<a>\0</a>"),
        nested(99, "too deep"),
        nested(99, "<b/>"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        expectSame(text);
    }
}

// Damaged documents: a few bytes of a description changed, put in or taken out, in a fixed sequence.
TEST(XmlScanTest, DamagedDocumentsAreTakenOrRefusedAsByTheParser) {
    const std::string bases[] = {
        "<?xml version=\"1.0\"?>\n<install version=\"2\"><extraSpaceSoftware>10</extraSpaceSoftware>"
        "<update install_location='storage_for_software' update_size=\"5\"><company>Z</company>"
        "<name>N &amp; M</name><version>1</version><file file_size=\"7\" hash_key=\"AB\"><local>a/b</local>"
        "<client updateflag=\"0\">Z\\a<!--c--></client></file><xmlentry><file>x.xml</file>"
        "<key creationflag=\"2\"><base>/s</base><condition>c</condition><alter>v</alter></key></xmlentry>"
        "</update></install>",
        "<updates><update install_location=\"storage_for_content\"><company><![CDATA[C]]></company>"
        "<name><!-- n --> spaced </name><file><client>M\\x.map</client></file><!-- note --><file/></update>"
        "</updates>",
    };
    for (const std::string& base : bases) {
        harness::forEachDamagedCopy(base, std::string_view("<>/!?-[]'\"= \n&;#xA\0", 19), 2463534242u, 1500,
                                    [](const std::string& text, int round) {
                                        SCOPED_TRACE(round);
                                        expectSame(text);
                                        return !::testing::Test::HasFailure();
                                    });
    }
}

} // namespace
