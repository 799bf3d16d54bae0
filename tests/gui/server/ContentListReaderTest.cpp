// The content list's own reading rules, one row per shape of answer that a server can send and a reader
// could get wrong: which node gives the result code, what a value's text is, where each list starts and
// ends, which of two elements of one name counts.
#include <gtest/gtest.h>

#include <QStringList>

#include "gui/server/ContentListReader.h"

namespace ZorivanLorix {
namespace {

// The list an answer's text gives. `otherRoot` is set for an answer of another root, `malformed` for one
// that is no XML or over a limit.
ContentListResult readList(const QString& text, bool* otherRoot = nullptr, bool* malformed = nullptr) {
    // Starts from an empty result, so whatever a test finds in it was put there by this one
    // reading. Both flags are written on every call, whatever they held before. A Refused reading
    // leaves both false, so a test that must recognise a refusal has to look at the returned
    // reading itself.
    ContentListResult result;
    const ContentListReading reading = readContentListAnswer(text.toUtf8(), result);
    if (otherRoot)
        *otherRoot = reading == ContentListReading::OtherRoot;
    if (malformed)
        *malformed = reading == ContentListReading::Malformed;
    return result;
}

// The status stands first and the payload after it, because the reader takes the status by its
// position. Anything built on this helper therefore reads as code 100 and time 12:00 when the
// answer is taken.
QString listAnswer(const QString& payload) {
    return "<updateResponse><status><resultCode>100</resultCode><serverTime>12:00</serverTime></status>" +
           payload + "</updateResponse>";
}

QString inList(const QString& inside) {
    return listAnswer("<contentList>" + inside + "</contentList>");
}

// Wraps the text in both list levels, so a row needs to spell out only the items and the nodes
// between them.
QString inItems(const QString& inside) {
    return inList("<contentItems>" + inside + "</contentItems>");
}

// Ids alone are enough to show where a walk started and stopped, and they keep the order of the
// answer.
QStringList itemIds(const QVector<ContentItem>& items) {
    QStringList result;
    for (const ContentItem& item : items)
        result << item.id;
    return result;
}

// What a row checks, in one line: the code and time, then each item's id, name, keys and packages.
QString listSummary(const ContentListResult& list) {
    // The separators stay even when a part is empty, so a missing value can be told from a shifted
    // one. An item A named Map without keys or packages reads "A/Map//"; one with key K1 and no
    // name reads "A//K1/"; a package P1 without a required element reads "P1:". An answer without
    // items ends after the time.
    QStringList parts{"code=" + list.resultCode, "time=" + list.serverTime};
    for (const ContentItem& item : list.items) {
        QStringList packages;
        for (const DownloadPackage_T& package : item.downloadPackages)
            packages << package.id + ":" + package.required;
        parts << item.id + "/" + item.name + "/" +
                     QStringList(item.productKeys.begin(), item.productKeys.end()).join(',') + "/" +
                     packages.join(',');
    }
    return parts.join(' ');
}

// The code is found by position and the time by name. The code is the text of the first node
// inside the first element of the status, and the status is the root's first node if that is an
// element. So <other><serverTime>12</serverTime><resultCode>100</resultCode></other> gives code
// 12, not 100. The time comes from the first serverTime in the status, with all text below it
// joined: 12:<b>00</b> gives 12:00. A lookup of the code by name would break several of these
// rows.
TEST(ContentListReaderTest, TheResultCodeIsTheFirstNodeOfTheFirstElementsAndTheServerTimeItsWholeText) {
    const struct {
        const char* what;
        QString text;
        QString expected;
    } rows[] = {
        {"the usual status", listAnswer(""), "code=100 time=12:00"},
        {"spaces around a value stay, runs of spaces alone are no node",
         "<updateResponse>\n  <status>\n    <resultCode> 100 </resultCode>\n    <serverTime>\n 12:00 "
         "</serverTime>\n"
         "  </status>\n</updateResponse>",
         "code= 100  time=\n 12:00 "},
        {"the code's first node only",
         "<updateResponse><status><resultCode>1<!--c-->00</resultCode></status>"
         "</updateResponse>",
         "code=1 time="},
        {"a comment first gives its text",
         "<updateResponse><status><resultCode><!--c-->100</resultCode>"
         "</status></updateResponse>",
         "code=c time="},
        {"an element first gives nothing",
         "<updateResponse><status><resultCode><b>100</b></resultCode>"
         "</status></updateResponse>",
         "code= time="},
        {"a character section",
         "<updateResponse><status><resultCode><![CDATA[100]]></resultCode></status>"
         "</updateResponse>",
         "code=100 time="},
        {"references are read",
         "<updateResponse><status><resultCode>1&#48;0</resultCode><serverTime>a&amp;b"
         "</serverTime></status></updateResponse>",
         "code=100 time=a&b"},
        {"whatever element comes first is the status",
         "<updateResponse><other><serverTime>12</serverTime><resultCode>100</resultCode></other></"
         "updateResponse>",
         "code=12 time=12"},
        {"the server time's whole text, first of its name",
         "<updateResponse><status><resultCode>100</resultCode><serverTime>12:<b>00</b></serverTime>"
         "<serverTime>13:00</serverTime></status></updateResponse>",
         "code=100 time=12:00"},
        {"text first under the root: no status",
         "<updateResponse>text<status><resultCode>100</resultCode></status></updateResponse>", "code= time="},
        {"a comment first under the root: no status",
         "<updateResponse><!--c--><status><resultCode>100</resultCode></status></updateResponse>",
         "code= time="},
        {"no status", "<updateResponse/>", "code= time="},
        {"a status of text", "<updateResponse><status>100</status></updateResponse>", "code= time="},
    };
    for (const auto& row : rows) {
        // Both start as true, so the checks below pass only if the reading really cleared them.
        // Even the rows without a code or a status count as read: an empty code is no malformed
        // answer.
        bool otherRoot = true;
        bool malformed = true;
        EXPECT_EQ(listSummary(readList(row.text, &otherRoot, &malformed)), row.expected) << row.what;
        EXPECT_FALSE(otherRoot) << row.what;
        EXPECT_FALSE(malformed) << row.what;
    }
}

// The name contentItem matters only for finding the start. From there each following element is an
// item whatever its name, until a comment, a processing instruction, text or a character section
// ends the walk. In the second row the element other gives item B, while lead, which stands before
// the first contentItem, is skipped along with the text and comment around it. Runs of spaces
// alone are no nodes and end nothing, so indented answers read the same as compact ones.
TEST(ContentListReaderTest, ListsRunFromTheirFirstElementOfTheKindToTheFirstNodeThatIsNoElement) {
    const struct {
        const char* what;
        QString text;
        QStringList items;
    } rows[] = {
        {"empty root", "<updateResponse/>", {}},
        {"item, other element, item",
         inItems("<contentItem><id>A</id></contentItem><other><id>B</id></other><contentItem><id>C</id></"
                 "contentItem>"),
         {"A", "B", "C"}},
        {"spaces between items",
         inItems(" <contentItem><id>A</id></contentItem>\n <contentItem><id>C</id></contentItem> "),
         {"A", "C"}},
        {"a comment stops the walk",
         inItems("<contentItem><id>A</id></contentItem><!-- x --><contentItem><id>C</id></contentItem>"),
         {"A"}},
        {"a processing instruction stops the walk",
         inItems("<contentItem><id>A</id></contentItem><?p x?><contentItem><id>C</id></contentItem>"),
         {"A"}},
        {"text stops the walk",
         inItems("<contentItem><id>A</id></contentItem>text<contentItem><id>C</id></contentItem>"),
         {"A"}},
        {"a character section stops the walk",
         inItems("<contentItem><id>A</id></contentItem><![CDATA[x]]><contentItem><id>C</id></contentItem>"),
         {"A"}},
        {"nodes before the first item are skipped",
         inItems(
             "text<!--c--><lead><id>L</id></lead><contentItem><id>A</id></contentItem><contentItem><id>C</id>"
             "</contentItem>"),
         {"A", "C"}},
        {"the first list of its name counts",
         inList("<contentItems><contentItem><id>A</id></contentItem></contentItems>"
                "<contentItems><contentItem><id>B</id></contentItem></contentItems>"),
         {"A"}},
        {"the list after other elements and text",
         listAnswer(
             "<x/>text<contentList><contentItems><contentItem><id>A</id></contentItem></contentItems>"
             "</contentList><contentList><contentItems><contentItem><id>B</id></contentItem></contentItems>"
             "</contentList>"),
         {"A"}},
        {"items directly in the content list are no items",
         inList("<contentItem><id>A</id></contentItem>"),
         {}},
    };
    // Only the items are compared, so a row without any must give an empty list, as the empty root
    // and the items outside contentItems do.
    for (const auto& row : rows)
        EXPECT_EQ(itemIds(readList(row.text).items), row.items) << row.what;
}

// Single values are looked up by name and the first one counts; keys and packages follow the walk
// of the item list. In the key row x stands before the first productKey, so K0 is left out, while
// y after it counts and its text K<b>2</b> is joined to K2. In the package row p is skipped and q
// is read in the same way. In the name with a character section, the lone space before that
// section is dropped, which gives Europe<West> without a gap.
TEST(ContentListReaderTest, AnItemsValuesAreTheWholeTextsOfTheFirstElementOfTheirName) {
    const struct {
        const char* what;
        QString item;
        QString expected;
    } rows[] = {
        {"plain", "<id>A</id><name>Map</name>", "A/Map//"},
        {"first of two", "<id>A</id><id>B</id><name>Map</name><name>Other</name>", "A/Map//"},
        {"whole text below; a run of spaces alone is no text",
         "<id>A</id><name>Euro<b>pe</b> <![CDATA[<West>]]></name>", "A/Europe<West>//"},
        {"references and spaces", "<id> A </id><name>A &amp; B &#x41;</name>", " A /A & B A//"},
        {"a value of spaces alone is empty", "<id>A</id><name>  </name>", "A///"},
        {"keys from the first key over any element",
         "<id>A</id><productKeys><x>K0</x><productKey>K1</productKey><y>K<b>2</b></y></productKeys>",
         "A//K1,K2/"},
        {"keys end at text",
         "<id>A</id><productKeys><productKey>K1</productKey>t<productKey>K2</productKey>"
         "</productKeys>",
         "A//K1/"},
        {"packages from the first package over any element",
         "<id>A</id><downloadPackages><p><id>P0</id></p><downloadPackage><id>P1</id><required>true</required>"
         "</downloadPackage><q><id>P2</id><required>false</required></q></downloadPackages>",
         "A///P1:true,P2:false"},
        {"only the first package list",
         "<id>A</id><downloadPackages><downloadPackage><id>P1</id></downloadPackage></downloadPackages>"
         "<downloadPackages><downloadPackage><id>P2</id></downloadPackage></downloadPackages>",
         "A///P1:"},
    };
    // Each row holds only the inside of one item; the fixed code and time in front come from
    // listAnswer.
    for (const auto& row : rows)
        EXPECT_EQ(listSummary(readList(inItems("<contentItem>" + row.item + "</contentItem>"))),
                  "code=100 time=12:00 " + row.expected)
            << row.what;
}

// One answer that fills the fields of every list, so that a value read into the wrong field shows.
// The four additional items cover how dependencies are read: they begin at the first node that is
// no run of spaces, and they need no fixed element name. A1 gives C1 and C2. A2 holds plain text
// and gives none. A3 gives C3 and stops at the comment before C4. A4 begins with a comment and
// gives none.
TEST(ContentListReaderTest, ContentListValuesAreWholeTexts) {
    const ContentListResult result = readList(inList(
        "<contentItems><contentItem><id>C1</id><productKeys><productKey>K1</productKey><x>K2</x></"
        "productKeys>"
        "<name>Euro<b>pe</b> "
        "West</name><description>d</description><price>9.95</price><currency>EUR</currency>"
        "<contentVersion>2012.1</contentVersion><displayVersion>Europe 2012.1</displayVersion>"
        "<purchased>true</purchased><map>true</map><subscription>false</subscription><clientType>Z_P5</"
        "clientType>"
        "<minClientVersion>7</minClientVersion><maxClientVersion>9</maxClientVersion>"
        "<downloadPackages><downloadPackage><id>P1</id><name>n</name><description>pd</description>"
        "<required>true</required><fileSize>10</fileSize><fileSizeUncompressed>20</fileSizeUncompressed>"
        "<md5>ff</md5><url>u</url><installXML>&lt;i/&gt;</installXML></downloadPackage></downloadPackages>"
        "<purchaseDate>p</purchaseDate><subscriptionEndDate>s</subscriptionEndDate><eolDate>e</eolDate>"
        "<releaseDate>r</releaseDate><releaseNotes>rn</releaseNotes><installNotes>in</installNotes>"
        "<upgradeProduct>u</upgradeProduct><mappingInfo>m</mappingInfo></contentItem></contentItems>"
        "<categoryItems><categoryItem><id>CAT</id><name>Maps</name><description>d</description>"
        "<contentItemID>C1</contentItemID><contentItemID>C2</contentItemID><contentItemID>C3</contentItemID>"
        "</categoryItem><categoryItem><contentItemID>C1</contentItemID><id>X</id><id>Y</id></categoryItem>"
        "</categoryItems>"
        "<additionalContent><additionalContentGroup><name>G</name><description>gd</description><amount>2</"
        "amount>"
        "<additionalContentItems><additionalContentItem><id>A1</id><dependencies><d>C1</d><d>C2</d>"
        "</dependencies></additionalContentItem><additionalContentItem><id>A2</id>"
        "<contentItem><id>C9</id><name>Nine</name></contentItem><dependencies>C1</dependencies>"
        "</additionalContentItem><additionalContentItem><id>A3</id><dependencies> <d>C3</d><!--c--><d>C4</d>"
        "</dependencies></additionalContentItem><additionalContentItem><id>A4</"
        "id><dependencies><!--c--><d>C3</d>"
        "</dependencies></additionalContentItem></additionalContentItems>"
        "<parentContentItemID>C1</parentContentItemID><additionalContentTag>t</additionalContentTag>"
        "<registrationItemID>R1</registrationItemID></additionalContentGroup></additionalContent>"));
    EXPECT_EQ(result.resultCode, "100");
    EXPECT_EQ(result.serverTime, "12:00");
    // An ASSERT, here and before the other lists, because the indexing after it is valid only for
    // the size checked.
    ASSERT_EQ(result.items.size(), 1);
    const ContentItem& item = result.items[0];
    // Listed in the same order as the expected texts below, so a new field has to be added at the
    // same place in both lists. The space in "Europe West" is kept because it belongs to a text
    // node that also holds West.
    const QStringList values{item.id,
                             item.name,
                             item.description,
                             item.price,
                             item.currency,
                             item.contentVersion,
                             item.displayVersion,
                             item.purchased,
                             item.map,
                             item.subscription,
                             item.clientType,
                             item.minClientVersion,
                             item.maxClientVersion,
                             item.purchaseDate,
                             item.subscriptionEndDate,
                             item.eolDate,
                             item.releaseDate,
                             item.releaseNotes,
                             item.installNotes,
                             item.upgradeProduct,
                             item.mappingInfo};
    EXPECT_EQ(values, (QStringList{"C1",   "Europe West", "d",     "9.95", "EUR", "2012.1", "Europe 2012.1",
                                   "true", "true",        "false", "Z_P5", "7",   "9",      "p",
                                   "s",    "e",           "r",     "rn",   "in",  "u",      "m"}));
    // K2 was sent in an element named x, which counts because it follows the first productKey.
    EXPECT_EQ(item.productKeys, QVector<QString>({"K1", "K2"}));
    ASSERT_EQ(item.downloadPackages.size(), 1);
    const DownloadPackage_T& package = item.downloadPackages[0];
    // installXML arrives escaped, as &lt;i/&gt;, and must come out as the text <i/> rather than be
    // taken for an element of the answer.
    EXPECT_EQ((QStringList{package.id, package.name, package.description, package.required, package.fileSize,
                           package.fileSizeUncompressed, package.installXML}),
              (QStringList{"P1", "n", "pd", "true", "10", "20", "<i/>"}));
    // The content list never carries addresses or digests: those come with the package answer.
    EXPECT_TRUE(package.md5.isEmpty());
    // The answer above does send ff and u for this package, so both are empty because the reader
    // leaves them out, not because they were absent.
    EXPECT_TRUE(package.url.isEmpty());

    ASSERT_EQ(result.categories.size(), 2);
    EXPECT_EQ(result.categories[0].id, "CAT");
    EXPECT_EQ(result.categories[0].name, "Maps");
    EXPECT_EQ(result.categories[0].description, "d");
    // The id, name and description of this category stand before its first contentItemID, so they
    // are not among the ids.
    EXPECT_EQ(result.categories[0].contentItemIDs, QVector<QString>({"C1", "C2", "C3"}));
    // The ids run from the first over any element that follows; the first id names the category.
    EXPECT_EQ(result.categories[1].contentItemIDs, QVector<QString>({"C1", "X", "Y"}));
    // X serves twice: as the first id it names the category, and as an element after the first
    // contentItemID it is also in the list. Y is only in the list, being the second id.
    EXPECT_EQ(result.categories[1].id, "X");

    ASSERT_EQ(result.additionalContentGroups.size(), 1);
    const AdditionalContentGroup& group = result.additionalContentGroups[0];
    // These values stand on both sides of the group's item list in the answer, so they also show
    // that reading goes on after that list.
    EXPECT_EQ((QStringList{group.name, group.description, group.amount, group.parentContentItemID,
                           group.additionalContentTag, group.registrationItemID}),
              (QStringList{"G", "gd", "2", "C1", "t", "R1"}));
    ASSERT_EQ(group.items.size(), 4);
    EXPECT_EQ(group.items[0].dependencies, QVector<QString>({"C1", "C2"}));
    // A1 holds no contentItem of its own, so that member stays as it was constructed.
    EXPECT_TRUE(group.items[0].contentItem.id.isEmpty());
    // C9 comes from the contentItem nested in A2; the id that A2 has itself must not land there.
    EXPECT_EQ(group.items[1].contentItem.id, "C9");
    EXPECT_EQ(group.items[1].contentItem.name, "Nine");
    EXPECT_TRUE(group.items[1].dependencies.isEmpty()) << "plain text names no dependency";
    EXPECT_EQ(group.items[2].dependencies, QVector<QString>({"C3"})) << "a comment ends them";
    EXPECT_TRUE(group.items[3].dependencies.isEmpty()) << "a comment first: none";
}

// Another root is told apart from what is no XML, and both from what the guard refuses for a limit or a
// rule (which the user is told of as an answer too large or not taken).
TEST(ContentListReaderTest, AnotherRootWhatIsNoXmlAndWhatTheGuardRefusesAreToldApart) {
    using R = ContentListReading;
    // The texts are bytes here and not QString, since some rows turn on the declared encoding or
    // on a single byte that text could not carry.
    const struct {
        const char* what;
        QByteArray text;
        ContentListReading reading;
    } rows[] = {
        {"another root", "<UpdateResponse><status><resultCode>100</resultCode></status></UpdateResponse>",
         R::OtherRoot},
        {"a prefixed root", "<x:updateResponse xmlns:x=\"u\"/>", R::OtherRoot},
        {"not well-formed", "<updateResponse><status><resultCode>100</resultCode></status>", R::Malformed},
        {"not well-formed after the list",
         listAnswer("<contentList><contentItems><contentItem><id>A</id></contentItem>"
                    "</contentItems></contentList><x>")
             .toUtf8(),
         R::Malformed},
        {"another root, not well-formed", "<other><a></other>", R::Malformed},
        {"content after the root", (listAnswer("") + "<more/>").toUtf8(), R::Malformed},
        {"a byte that is no character of the encoding declared",
         "<?xml version='1.0' encoding='windows-1252'?>" + listAnswer("").toUtf8() + "\x81", R::Malformed},
        {"a document type", ("<!DOCTYPE updateResponse []>" + listAnswer("")).toUtf8(), R::Refused},
        {"nested past the limit",
         listAnswer(QString("<a>").repeated(70) + QString("</a>").repeated(70)).toUtf8(), R::Refused},
        {"in UTF-7", "<?xml version='1.0' encoding='UTF-7'?>" + listAnswer("").toUtf8(), R::Refused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The reader is called directly, because readList passes on neither the error text nor the
        // difference between a refused answer and one that was read. The result is new in each
        // row, so nothing from an earlier one can hide in it.
        ContentListResult result;
        QString error;
        EXPECT_EQ(readContentListAnswer(row.text, result, &error), row.reading);
        // A malformed or refused answer must come with an error text. For another root the text is
        // left open: the reading alone tells the caller enough.
        EXPECT_FALSE(error.isEmpty() && row.reading != R::OtherRoot);
        // Nothing may be left from an answer that was not taken, even if part of it was in order.
        // One row closes item A properly and breaks only after the list, yet no item may remain;
        // the first row carries code 100 under another root, and that code must not come through.
        EXPECT_TRUE(result.items.isEmpty() && result.resultCode.isEmpty());
    }
}

// A list written in an encoding of one byte per character is read in it.
TEST(ContentListReaderTest, AListInAOneByteEncodingIsReadInIt) {
    // The bytes have to match the declaration, hence toLatin1: é is the single byte e9 and ß the
    // single byte df, which would not be valid UTF-8 in these places. The literal is split after
    // \xdf because the e that follows is a hex digit too and would otherwise be read as part of
    // the escape.
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                            inItems(QString::fromLatin1("<contentItem><id>A</id><name>Caf\xe9 &amp; Stra\xdf"
                                                        "e</name></contentItem>"))
                                .toLatin1();
    ContentListResult result;
    // Reading has to succeed before the name is looked at, since a failed reading leaves no item
    // to index.
    ASSERT_EQ(readContentListAnswer(text, result), ContentListReading::Read);
    ASSERT_EQ(result.items.size(), 1);
    // The expected name is built from UTF-8, so the comparison is between characters and not
    // between the bytes of either encoding. The &amp; must have become a plain ampersand as well.
    EXPECT_EQ(result.items[0].name, QString::fromUtf8("Café & Straße"));
}

} // namespace
} // namespace ZorivanLorix
