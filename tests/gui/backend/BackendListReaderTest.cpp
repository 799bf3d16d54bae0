// The back end's list answers read a slice at a time: what a list element gives (as a document tree
// shows it), which answers count (their root, a whole well-formed text within the limits), and a long
// answer read over several turns of the event loop, in order, or dropped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <unistd.h>

#include "gui/backend/BackendAnswerCopy.h"
#include "gui/backend/BackendListReader.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/GuardedXml.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

struct Outcome {
    QString root;         // the root's attributes, "name=value" joined by ","
    QStringList elements; // per element: "name|first node|child=text@attributes..."
    int finished = 0;
    bool wellFormed = false;
};

QString describe(const BackendListElement& element) {
    QString text = element.name + QLatin1Char('|') + element.firstNodeValue;
    QStringList children = element.children.keys();
    children.sort();
    for (const QString& name : children) {
        const TopLevelChild& child = element.children.value(name);
        text += QLatin1Char('|') + name + QLatin1Char('=') + child.text;
        for (const QXmlStreamAttribute& attribute : child.attributes)
            text += QLatin1Char('@') + attribute.name().toString() + QLatin1Char('=') +
                    attribute.value().toString();
    }
    return text;
}

BackendListReader::Handlers recordInto(Outcome& outcome) {
    BackendListReader::Handlers handlers;
    handlers.root = [&outcome](const QXmlStreamAttributes& attributes) {
        QStringList pairs;
        for (const QXmlStreamAttribute& attribute : attributes)
            pairs << attribute.name().toString() + QLatin1Char('=') + attribute.value().toString();
        outcome.root = pairs.join(QLatin1Char(','));
    };
    handlers.element = [&outcome](const BackendListElement& element) {
        outcome.elements << describe(element);
    };
    handlers.finished = [&outcome](bool wellFormed) {
        ++outcome.finished;
        outcome.wellFormed = wellFormed;
    };
    return handlers;
}

// Turns of the event loop until the reading has ended; bounded by turns, never by a time.
void readToTheEnd(const BackendListReader& reader) {
    for (int turn = 0; turn < 100000 && reader.isReading(); ++turn)
        QCoreApplication::processEvents();
}

struct Case {
    const char* what;
    const char* answer;
    bool wellFormed;
    QStringList elements;
    const char* root;
};

const Case kCases[] = {
    {"the list from the first element of its name, then every sibling element",
     "<List a=\"1\" b=\"x\"><skipped>s</skipped><item>one</item><item>two &amp; "
     "three</item><other>four</other>"
     "</List>",
     true,
     {"item|one", "item|two & three", "other|four"},
     "a=1,b=x"},
    {"the first node: a comment's text, nothing for an element (a child), spacing left out, a CDATA "
     "section's text",
     "<List><item><!--c-->x</item><item><b>q</b>z</item><item>  \n  </item><item>\n a \n</item>"
     "<item><![CDATA[ d ]]>e</item></List>",
     true,
     {"item|c", "item||b=q", "item|", "item|\n a \n", "item| d "},
     ""},
    {"children: the first of each name, all the text within it, its attributes",
     "<List><item n=\"3\"><Name Date=\"d1\">E:/a/<i>b</i>.csv</Name> "
     "<Name>second</Name><Icon>E:/a/b.png</Icon>"
     "</item><item/></List>",
     true,
     {"item||Icon=E:/a/b.png|Name=E:/a/b.csv@Date=d1", "item|"},
     ""},
    {"no list element: an empty list", "<?xml version=\"1.0\"?>\n<List>\n</List>\n", true, {}, ""},
    {"another root", "<Other><item>one</item></Other>", false, {}, nullptr},
    {"more after the root", "<List><item>one</item></List><List/>", false, {"item|one"}, ""},
    {"an answer that breaks off", "<List><item>one</item><item>tw", false, {"item|one"}, ""},
    {"no document at all", "", false, {}, nullptr},
};

TEST(BackendListReaderTest, AListElementReadsAsTheDocumentTreeShowsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BackendListReader reader;
        Outcome outcome;
        reader.start(QByteArray(c.answer), QStringLiteral("List"), QStringLiteral("item"),
                     recordInto(outcome));
        // Each of these fits in one slice: read within start().
        EXPECT_FALSE(reader.isReading());
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_EQ(outcome.wellFormed, c.wellFormed);
        EXPECT_EQ(outcome.elements, c.elements);
        if (c.root) {
            EXPECT_EQ(outcome.root, QString::fromLatin1(c.root));
        }
    }
}

TEST(BackendListReaderTest, AnAnswerBeyondTheLimitsOfABackEndAnswerIsRefused) {
    const int maxDepth = xmlLimits(XmlKind::BackendAnswer).maxDepth;
    const QByteArray deep = "<List><item>" + QByteArray("<x>").repeated(maxDepth) + "</item></List>";
    const QByteArray large =
        "<List><item>" + QByteArray(int(xmlLimits(XmlKind::BackendAnswer).maxBytes), 'a') + "</item></List>";
    // The reader compares each attribute definition, and each attribute of an element, with every earlier
    // one: these are refused before it sees them (real ones, far longer, held it for minutes).
    QByteArray definitions = "<!DOCTYPE List [<!ATTLIST z";
    QByteArray attributes = "<List><item";
    for (int i = 0; i < 2000; ++i) {
        definitions += " a" + QByteArray::number(i) + " CDATA \"\"";
        attributes += " a" + QByteArray::number(i) + "=''";
    }
    definitions += ">]><List><item>one</item></List>";
    attributes += ">one</item></List>";
    const QByteArray otherEncoding = "<?xml version='1.0' encoding=\n'UTF-7'?>+ADw-List/+AD4-";
    for (const QByteArray& answer : {deep, large, definitions, attributes, otherEncoding}) {
        BackendListReader reader;
        Outcome outcome;
        reader.start(answer, QStringLiteral("List"), QStringLiteral("item"), recordInto(outcome));
        readToTheEnd(reader);
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_FALSE(outcome.wellFormed);
    }
}

QByteArray longList(int count) {
    QByteArray answer = "<List>\n";
    for (int i = 0; i < count; ++i)
        answer += "  <item n=\"" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</item>\n";
    return answer + "</List>\n";
}

TEST(BackendListReaderTest, ALongAnswerIsReadOverSeveralTurnsInOrder) {
    const int count = BackendListReader::kTokensPerSlice * 2;
    BackendListReader reader;
    Outcome outcome;
    reader.start(longList(count), QStringLiteral("List"), QStringLiteral("item"), recordInto(outcome));
    // The first slice is read at once, the rest in later turns.
    EXPECT_TRUE(reader.isReading());
    EXPECT_GT(outcome.elements.size(), 0);
    EXPECT_LT(outcome.elements.size(), count);
    EXPECT_EQ(outcome.finished, 0);
    readToTheEnd(reader);
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_TRUE(outcome.wellFormed);
    ASSERT_EQ(outcome.elements.size(), count);
    for (int i : {0, count / 2, count - 1})
        EXPECT_EQ(outcome.elements.at(i), QStringLiteral("item|%1").arg(i));
}

TEST(BackendListReaderTest, ALongAnswerCountsOnlyWhenWholeAndAloneInItsText) {
    const QByteArray whole = longList(BackendListReader::kTokensPerSlice * 2);
    const QByteArray answers[] = {whole.left(whole.size() - 20), whole + "<List/>", whole + "junk"};
    for (const QByteArray& answer : answers) {
        BackendListReader reader;
        Outcome outcome;
        reader.start(answer, QStringLiteral("List"), QStringLiteral("item"), recordInto(outcome));
        readToTheEnd(reader);
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_FALSE(outcome.wellFormed);
    }
}

// The answer in the segment: copied out of it a part per turn, then read as a text given whole.
TEST(BackendListReaderTest, TheSegmentsAnswerIsCopiedAPartPerTurnAndReadWhole) {
    RecordingLogScope log;
    const QString name = QStringLiteral("lorix-list-reader-%1").arg(::getpid());
    SharedMemoryChannelOwner owner(name);
    // A longer text written before: what stands after the answer's end is never read.
    sharedMemoryChannel()->write(longList(120000).toStdString());
    const qsizetype part = BackendAnswerCopy::kBytesPerTurn;
    struct Size {
        const char* what;
        int count;
    };
    for (const Size size : {Size{"within one part", 10}, Size{"several parts", 60000}}) {
        SCOPED_TRACE(size.what);
        const QByteArray answer = longList(size.count);
        sharedMemoryChannel()->write(answer.toStdString());
        BackendListReader reader;
        Outcome outcome;
        reader.startFromBackendAnswer(4, QStringLiteral("List"), QStringLiteral("item"), recordInto(outcome));
        // An answer of one part is read within the call, as a text given whole; a longer one is first
        // copied, nothing of it read in the meantime.
        EXPECT_EQ(reader.isReading(), answer.size() > part);
        if (answer.size() > part) {
            EXPECT_TRUE(outcome.elements.isEmpty());
        }
        readToTheEnd(reader);
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_TRUE(outcome.wellFormed);
        ASSERT_EQ(outcome.elements.size(), size.count);
        for (int i : {0, size.count / 2, size.count - 1})
            EXPECT_EQ(outcome.elements.at(i), QStringLiteral("item|%1").arg(i));
    }
    // An answer ending right at a part's end.
    QByteArray exact = longList(1);
    exact.insert(exact.indexOf("</List>"), QByteArray(2 * part - exact.size(), ' '));
    ASSERT_EQ(exact.size(), 2 * part);
    sharedMemoryChannel()->write(exact.toStdString());
    BackendListReader reader;
    Outcome outcome;
    reader.startFromBackendAnswer(4, QStringLiteral("List"), QStringLiteral("item"), recordInto(outcome));
    readToTheEnd(reader);
    EXPECT_TRUE(outcome.wellFormed);
    EXPECT_EQ(outcome.elements, QStringList{QStringLiteral("item|0")});

    // A copy dropped half-way tells nothing.
    sharedMemoryChannel()->write(longList(60000).toStdString());
    Outcome dropped;
    reader.startFromBackendAnswer(4, QStringLiteral("List"), QStringLiteral("item"), recordInto(dropped));
    reader.cancel();
    EXPECT_FALSE(reader.isReading());
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped.finished, 0);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST(BackendListReaderTest, WithoutTheSegmentTheAnswerIsEmptyAndTheFailureLogged) {
    RecordingLogScope log;
    BackendListReader reader;
    Outcome outcome;
    reader.startFromBackendAnswer(5, QStringLiteral("List"), QStringLiteral("item"), recordInto(outcome));
    readToTheEnd(reader);
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_FALSE(outcome.wellFormed);
    EXPECT_TRUE(log.entries().contains(QStringLiteral("INTERPROCESS EXCEPTION 5!")));
}

TEST(BackendListReaderTest, ADroppedReadingTellsNothingMore) {
    const int count = BackendListReader::kTokensPerSlice * 2;
    BackendListReader reader;
    Outcome cancelled;
    reader.start(longList(count), QStringLiteral("List"), QStringLiteral("item"), recordInto(cancelled));
    const int readBefore = int(cancelled.elements.size());
    reader.cancel();
    EXPECT_FALSE(reader.isReading());
    readToTheEnd(reader);
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelled.elements.size(), readBefore);
    EXPECT_EQ(cancelled.finished, 0);

    // A new reading takes the place of the one under way.
    Outcome first;
    Outcome second;
    reader.start(longList(count), QStringLiteral("List"), QStringLiteral("item"), recordInto(first));
    reader.start("<List><item>only</item></List>", QStringLiteral("List"), QStringLiteral("item"),
                 recordInto(second));
    readToTheEnd(reader);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.finished, 0);
    EXPECT_EQ(second.elements, QStringList{QStringLiteral("item|only")});
    EXPECT_TRUE(second.wellFormed);
}

} // namespace
} // namespace ZorivanLorix
