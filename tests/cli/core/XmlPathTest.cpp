// The slash paths over XML documents (reading, listing, creating, indexed and attribute steps) and the
// document load and save: printed form, non-ASCII paths, size and nesting limits, protected places.
#include <gtest/gtest.h>

#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "platform/Simulation.h"
#include "tests/harness/BackendHarness.h"

using namespace ZorivanLorix;

namespace {

// The tests share one document, which load() replaces and read() queries from its root element.
// read() drops the query's result, so its "" can mean either that nothing was selected or that the
// text was empty. Tests that need to tell these apart call queryXmlText themselves.
class XmlPathTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE leaves only this helper, so the test itself goes on with whatever the
    // failed parse left behind.
    void load(const char* text) { ASSERT_TRUE(parseXmlText(document, text)); }
    // The document owns the element. After another load(), fetch it again rather than keep the old
    // pointer.
    tinyxml2::XMLElement* root() { return document.RootElement(); }
    std::string read(const std::string& path) {
        std::string text;
        queryXmlText(root(), path, text);
        return text;
    }
    tinyxml2::XMLDocument document;
};

// A path begins with the name of the context element itself, not with a child of it: the root is
// Command, and so is the first step.
TEST_F(XmlPathTest, PlainPathsIgnoreLeadingAndDoubledSlashes) {
    load("<Command><FolderPath>x</FolderPath></Command>");
    for (const char* path :
         {"/Command/FolderPath", "Command/FolderPath", "Command//FolderPath", "//Command/FolderPath/"})
        EXPECT_EQ(read(path), "x") << path;
    EXPECT_EQ(read("Other/FolderPath"), "");
    EXPECT_EQ(read("Command/Missing"), "");
    // A step holding a NUL byte names no element, not the one its bytes before the NUL name.
    EXPECT_EQ(read(std::string("Command/FolderPath\0x", 20)), "");
    // The length is given because a plain literal would end at the NUL: 7 characters of Command,
    // the NUL, and 11 of /FolderPath make 19.
    EXPECT_EQ(read(std::string("Command\0/FolderPath", 19)), "");
}

// The first step is tried on the context element and on the siblings after it. From b, the step c
// therefore finds the next element, while a is out of reach.
TEST_F(XmlPathTest, FirstStepMayNameALaterSiblingOnly) {
    load("<r><a><x>1</x></a><b><x>2</x></b><c><x>3</x></c></r>");
    tinyxml2::XMLElement* b = root()->FirstChildElement("b");
    std::string text;
    EXPECT_TRUE(queryXmlText(b, "c/x", text));
    EXPECT_EQ(text, "3");
    EXPECT_FALSE(queryXmlText(b, "a/x", text)); // an earlier sibling is not a candidate
    // The failed query cleared the "3" left by the one before, so a caller cannot keep a default
    // in the text across a failure.
    EXPECT_EQ(text, "");
}

TEST_F(XmlPathTest, ListsEverySelectedText) {
    load("<r><v>1</v><v>2</v><other>x</other><v>3</v><v/></r>");
    std::vector<std::string> texts{"old"};
    EXPECT_TRUE(queryXmlTextList(root(), "r/v", texts));
    // Results are appended behind what the caller already had. The empty v adds no entry, not even
    // an empty string, so the list can be shorter than the number of matching elements.
    EXPECT_EQ(texts, (std::vector<std::string>{"old", "1", "2", "3"}));
    EXPECT_EQ(read("r/v"), "1");
    std::vector<std::string> none;
    EXPECT_FALSE(queryXmlTextList(root(), "r/missing", none));
}

TEST_F(XmlPathTest, IndexCountsFromZeroOnTheLastStep) {
    load("<r><v>a</v><v>b</v><v>c</v></r>");
    EXPECT_EQ(read("r/v[1]"), "b");
    EXPECT_EQ(read("r/v[0]"), "a");
    // Three elements have the indexes 0 to 2, so 3 is one past the end and selects nothing.
    EXPECT_EQ(read("r/v[3]"), "");
    // On the last step the set counts from 0 just as the query does: [1] changes b to B and leaves
    // a alone.
    EXPECT_TRUE(setXmlText(root(), "r/v[1]", "B"));
    EXPECT_EQ(read("r/v[1]"), "B");
    EXPECT_EQ(read("r/v[0]"), "a");
}

// The context is the first of two r elements. In a query r[0] is that element and r[1] the next
// one, but for the set r[1] is already the context. Code that reads and then writes through the
// same indexed first step reaches two different elements.
TEST_F(XmlPathTest, IndexOnTheFirstStepDiffersBetweenQueryAndSet) {
    load("<top><r><v>first</v></r><r><v>second</v></r></top>");
    tinyxml2::XMLElement* first = root()->FirstChildElement("r");
    std::string text;
    EXPECT_TRUE(queryXmlText(first, "r[1]/v", text));
    EXPECT_EQ(text, "second"); // the query counts from 0: the later sibling
    EXPECT_TRUE(setXmlText(first, "r[1]/v", "set"));
    EXPECT_TRUE(queryXmlText(first, "r[0]/v", text));
    EXPECT_EQ(text, "set"); // the set counts from 1: the context itself
}

// The read is not free of effects. Afterwards e prints as a start and an end tag, while an empty
// element that no query touched keeps the short form, as <other/> does in
// SetCreatesTheMissingElements.
TEST_F(XmlPathTest, ReadingAnEmptyElementLeavesAnEmptyText) {
    load("<r><e/></r>");
    int number = 77;
    EXPECT_FALSE(queryXmlInt(root(), "r/e", number));
    // A failed number query leaves the caller's value alone, unlike the text query, which empties
    // it.
    EXPECT_EQ(number, 77);
    EXPECT_EQ(printXml(document), "<r>\n    <e></e>\n</r>\n");
}

TEST_F(XmlPathTest, NumbersReadLeadingDigits) {
    load("<r><n>42abc</n><z>abc</z></r>");
    int number = 0;
    EXPECT_TRUE(queryXmlInt(root(), "r/n", number));
    EXPECT_EQ(number, 42);
    // Text without leading digits still counts as read and gives 0, so a true result does not
    // prove that the element held a number.
    EXPECT_TRUE(queryXmlInt(root(), "r/z", number));
    EXPECT_EQ(number, 0);
}

// The first step matches the root. The two steps below it do not exist yet, so software is added
// after the existing child and version inside it.
TEST_F(XmlPathTest, SetCreatesTheMissingElements) {
    load("<config><other/></config>");
    EXPECT_TRUE(setXmlText(root(), "config/software/version", "1.2"));
    EXPECT_EQ(read("config/software/version"), "1.2");
    EXPECT_EQ(printXml(document), "<config>\n    <other/>\n    <software>\n        <version>1.2</version>\n  "
                                  "  </software>\n</config>\n");
    // An existing element is reused, not duplicated.
    EXPECT_TRUE(setXmlText(root(), "config/software/version", "1.3"));
    std::vector<std::string> versions;
    queryXmlTextList(root(), "config/software/version", versions);
    EXPECT_EQ(versions, std::vector<std::string>{"1.3"});
}

TEST_F(XmlPathTest, SetCreatesWithTheAttributeTest) {
    load("<r><e k='a'>1</e></r>");
    // The only e has k='a', so the test k='b' matches nothing. The set then adds a second e that
    // carries the tested attribute, which lets the same path find it next time.
    EXPECT_TRUE(setXmlText(root(), "r/e@k='b'", "2"));
    EXPECT_EQ(printXml(document), "<r>\n    <e k=\"a\">1</e>\n    <e k=\"b\">2</e>\n</r>\n");
}

// Only the value of the first attribute counts, not its name: other='x' passes the test for
// name='x'. The third element fails although it has name='x', because its first attribute is
// id='y'.
TEST_F(XmlPathTest, AttributeTestLooksAtTheFirstAttributeOnly) {
    load("<r><e name='x'>1</e><e other='x'>2</e><e id='y' name='x'>3</e><e name='z'>4</e></r>");
    std::vector<std::string> texts;
    EXPECT_TRUE(queryXmlTextList(root(), "r/e@name='x'", texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2"}));
    // As a middle step it picks the first match and descends.
    load("<r><g k='a'><v>1</v></g><g k='b'><v>2</v></g></r>");
    EXPECT_EQ(read("r/g@k='b'/v"), "2");
}

// Here the attribute's name does decide, whatever its value: the p with other is left out, the two
// with id are taken. In the last one the search passes over d to reach c.
TEST_F(XmlPathTest, GroupStepAddsParentAndChild) {
    load("<r><p id='1'><c>one</c></p><p other='2'><c>two</c></p><p id='3'><d/><c>three</c></p></r>");
    std::vector<std::string> texts;
    EXPECT_TRUE(queryXmlTextList(root(), "r/p&@id&c", texts));
    // The parents have no text of their own first, so only the children's texts are listed.
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "three"}));
    std::vector<std::string> none;
    EXPECT_FALSE(queryXmlTextList(root(), "r/p&&c", none)); // an empty attribute name matches nothing
}

TEST_F(XmlPathTest, MalformedPathsSelectNothing) {
    load("<r><e k='v'>1</e></r>");
    // The unusable forms are a path without steps, an unclosed quote, an empty attribute value, an
    // index without a name, and group steps that lack the attribute or the child part.
    for (const char* path : {"", "/", "r/e@k='v", "r/e&x", "r/e@k=''", "r/[0]/e", "r/e&@k"}) {
        std::string text = "old";
        EXPECT_FALSE(queryXmlText(root(), path, text)) << path;
        EXPECT_FALSE(setXmlText(root(), path, "x")) << path;
    }
    // The document is unchanged after all the refused sets, so a bad path must be recognised
    // before any element is created for its good leading steps.
    EXPECT_EQ(printXml(document), "<r>\n    <e k=\"v\">1</e>\n</r>\n");
}

TEST(XmlDocuments, PrintingFollowsTheStoredForm) {
    tinyxml2::XMLDocument document;
    addUtf8Declaration(document);
    tinyxml2::XMLElement* root = document.NewElement("LorixCLI");
    document.InsertEndChild(root);
    root->InsertNewChildElement("stat")->SetText("9");
    // The text is set with a bare "&" and escaped only when printed. An element holding text stays
    // on one line, one holding elements is spread over several.
    root->InsertNewChildElement("list")->InsertNewChildElement("item")->SetText("a & b");
    EXPECT_EQ(printXml(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<LorixCLI>\n"
                                  "    <stat>9</stat>\n"
                                  "    <list>\n"
                                  "        <item>a &amp; b</item>\n"
                                  "    </list>\n"
                                  "</LorixCLI>\n");
}

TEST(XmlDocuments, ParsingCollapsesWhitespace) {
    tinyxml2::XMLDocument document;
    ASSERT_TRUE(parseXmlText(document, "<r>\n  <v>\n   some   value\n  </v>\n</r>"));
    std::string text;
    EXPECT_TRUE(queryXmlText(document.RootElement(), "r/v", text));
    // The line breaks and indentation around the text are dropped, and each run of spaces inside
    // it shrinks to one.
    EXPECT_EQ(text, "some value");
    EXPECT_FALSE(parseXmlText(document, "<r><unclosed></r>"));
    // A failed parse also discards the document that was loaded before, so no stale root can be
    // taken for the new text.
    EXPECT_EQ(document.RootElement(), nullptr);
}

TEST(XmlDocuments, SavesAndLoadsNonAsciiPaths) {
    harness::TempTree tree;
    const std::wstring path = fromUtf8(tree.path("\xc3\xa4\xe6\x97\xa5 folder")) + L"/\u00fc.xml";
    // The folder has to exist before the save, which does not create missing folders, as the save
    // to no/such/folder shows.
    tree.makeFolder("\xc3\xa4\xe6\x97\xa5 folder");
    tinyxml2::XMLDocument document;
    ASSERT_TRUE(parseXmlText(document, "<r><v>\xe2\x82\xac</v></r>"));
    ASSERT_TRUE(saveXmlFile(document, path));
    // The bytes on disk are compared directly, so an encoding mistake made alike by save and load
    // cannot cancel itself out. No declaration is written, because the document has none.
    EXPECT_EQ(harness::readFile(toUtf8(path)), "<r>\n    <v>\xe2\x82\xac</v>\n</r>\n");

    tinyxml2::XMLDocument loaded;
    ASSERT_TRUE(loadXmlFile(loaded, path));
    std::string text;
    EXPECT_TRUE(queryXmlText(loaded.RootElement(), "r/v", text));
    EXPECT_EQ(text, "\xe2\x82\xac");

    EXPECT_FALSE(loadXmlFile(loaded, path + L".missing"));
    EXPECT_FALSE(saveXmlFile(document, fromUtf8(tree.path("no/such/folder/x.xml"))));
    harness::writeFileAt(tree.path("broken.xml"), "<r>");
    EXPECT_FALSE(loadXmlFile(loaded, fromUtf8(tree.path("broken.xml"))));
}

// A well-formed document of exactly `bytes` bytes (a comment fills it up).
std::string documentOfSize(std::size_t bytes) {
    // The head and the tail take 7 bytes each, so `bytes` must be at least 14: the subtraction is
    // unsigned and would wrap below that.
    const std::string head = "<r><!--", tail = "--></r>";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

TEST(XmlDocuments, AFileOverTheSizeOrNestingLimitReadsAsMalformed) {
    harness::TempTree tree;
    std::string deep;
    for (int i = 0; i < 150000; ++i)
        deep += "<a>";
    for (int i = 0; i < 150000; ++i)
        deep += "</a>";
    const struct {
        const char* what;
        std::string content;
        bool loads;
    } rows[] = {
        {"well within the size limit", documentOfSize(1024 * 1024), true},
        {"one byte over the size limit", documentOfSize(kMaxXmlFileBytes + 1), false},
        {"nested 150,000 elements deep", deep, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        harness::writeFileAt(tree.path("version.xml"), row.content);
        tinyxml2::XMLDocument document;
        EXPECT_EQ(loadXmlFile(document, fromUtf8(tree.path("version.xml"))), row.loads);
        // A refused file must leave no root element either, so a caller that looks only at the
        // root also sees the failure.
        EXPECT_EQ(document.RootElement() != nullptr, row.loads);
    }
}

TEST(XmlDocuments, AWriteProtectedPlaceIsNotWritten) {
    harness::TempTree tree;
    const std::string locked = tree.makeFolder("locked");
    harness::Simulation simulation;
    simulation.drives.push_back({"E", tree.makeFolder("drive"), {{"readonly", "true"}}});
    simulation.drives.push_back({"F", tree.makeFolder("card"), {}});
    simulation.folders.push_back({locked, {{"readonly", "true"}}});
    // The description must be on disk and named by the variable before the reload, which is when
    // the platform layer reads it.
    simulation.write(tree.path("simulation.xml"));
    ::setenv("LORIX_PLATFORM", tree.path("simulation.xml").c_str(), 1);
    platform::reloadForTests();

    tinyxml2::XMLDocument document;
    ASSERT_TRUE(parseXmlText(document, "<r/>"));
    // The results are only noted here and checked once the platform is back to normal. The two
    // refused places are a locked folder and a locked drive, and the two open ones show that the
    // protection does not spread.
    const bool lockedFolder = saveXmlFile(document, fromUtf8(locked + "/x.xml"));
    const bool lockedDrive = saveXmlFile(document, L"E:\\x.xml");
    const bool openFolder = saveXmlFile(document, fromUtf8(tree.path("x.xml")));
    const bool openDrive = saveXmlFile(document, L"f:\\x.xml");
    ::unsetenv("LORIX_PLATFORM");
    // Clearing the variable is not enough: without this reload, later tests would still see the
    // simulated drives.
    platform::reloadForTests();

    EXPECT_FALSE(lockedFolder);
    EXPECT_FALSE(lockedDrive);
    EXPECT_TRUE(openFolder);
    EXPECT_TRUE(openDrive);
    // Drive F was addressed as "f:", so the letter's case does not matter, and the file lands in
    // the folder that stands for the drive.
    EXPECT_TRUE(harness::fileExists(tree.path("card/x.xml")));
    EXPECT_FALSE(harness::fileExists(locked + "/x.xml"));
    EXPECT_FALSE(harness::fileExists(tree.path("drive/x.xml")));
}

} // namespace
