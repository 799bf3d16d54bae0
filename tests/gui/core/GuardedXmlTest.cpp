// The guarded XML reader: each kind of document has limits on its size, nesting, elements and attributes
// (the values README lists), a document at a limit reads as before, one past it is refused without a
// tree being built, a document type declaration or another encoding than UTF-8 (or, for the kinds that
// writers outside this system write, one of a byte per character) is refused before the XML reader sees
// the text, and any other well-formed document reads exactly as QDomDocument reads it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDomElement>
#include <QFile>

#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {
namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;

// `levels` elements inside each other.
QByteArray nested(int levels) {
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

// A well-formed document of exactly `bytes` bytes (at least 7): a root holding a text.
QByteArray ofSize(qint64 bytes) {
    return "<r>" + QByteArray(int(bytes - 7), 'x') + "</r>";
}

// A document of exactly `bytes` bytes (at least 7) that breaks at its first end tag: the streaming pass
// stops there, so whether it is refused depends on its size alone, however large it is.
QByteArray brokenOfSize(qint64 bytes) {
    return "<r></x>" + QByteArray(int(bytes - 7), ' ');
}

// A root with `count` attributes.
QByteArray withAttributes(int count) {
    QByteArray text = "<r";
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=''";
    return text + "/>";
}

// A root holding `count` empty elements (the document has one element more).
QByteArray siblings(qint64 count) {
    return "<r>" + QByteArray("<a/>").repeated(count) + "</r>";
}

TEST(GuardedXmlTest, EachKindReadsUpToItsLimitsAndNoFurther) {
    const struct {
        const char* name;
        XmlKind kind;
        qint64 maxBytes;
        int maxDepth;
        int maxAttributes;
        qint64 maxElements;
    } rows[] = {
        {"device file", XmlKind::DeviceFile, 64 * kKiB, 64, 64, 2048},
        {"start document", XmlKind::StartDocument, 64 * kKiB, 64, 64, 2048},
        {"server answer", XmlKind::ServerAnswer, 32 * kMiB, 64, 64, 1048576},
        {"back-end answer", XmlKind::BackendAnswer, 8 * kMiB, 64, 64, 262144},
        {"contacts", XmlKind::Contacts, 32 * kMiB, 64, 64, 1048576},
        {"program file", XmlKind::ProgramFile, 1 * kMiB, 64, 64, 32768},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const XmlLimits limits = xmlLimits(row.kind);
        EXPECT_EQ(limits.maxBytes, row.maxBytes);
        EXPECT_EQ(limits.maxDepth, row.maxDepth);
        EXPECT_EQ(limits.maxAttributes, row.maxAttributes);
        EXPECT_EQ(limits.maxElements, row.maxElements);
        EXPECT_EQ(limits.maxTotalAttributes, row.maxElements);

        QString error;
        EXPECT_TRUE(xmlWithinLimits(brokenOfSize(row.maxBytes), row.kind, &error)) << error.toStdString();
        QDomDocument document;
        EXPECT_FALSE(readGuardedXml(brokenOfSize(row.maxBytes + 1), row.kind, document, &error));
        EXPECT_TRUE(error.contains(QString::number(row.maxBytes))) << error.toStdString();
        EXPECT_TRUE(document.documentElement().isNull());

        EXPECT_TRUE(readGuardedXml(nested(row.maxDepth), row.kind, document, &error)) << error.toStdString();
        EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("a"));
        EXPECT_FALSE(readGuardedXml(nested(row.maxDepth + 1), row.kind, document, &error));
        EXPECT_TRUE(error.contains(QString::number(row.maxDepth))) << error.toStdString();
        EXPECT_TRUE(document.documentElement().isNull()) << "the earlier document is gone";

        EXPECT_TRUE(readGuardedXml(withAttributes(row.maxAttributes), row.kind, document, &error))
            << error.toStdString();
        EXPECT_EQ(document.documentElement().attributes().size(), row.maxAttributes);
        EXPECT_FALSE(readGuardedXml(withAttributes(row.maxAttributes + 1), row.kind, document, &error));
        EXPECT_EQ(
            error,
            QStringLiteral("An element of the document has more than %1 attributes").arg(row.maxAttributes));

        // The streaming pass alone: a tree of a million elements is not what this test is about.
        EXPECT_TRUE(xmlWithinLimits(siblings(row.maxElements - 1), row.kind, &error)) << error.toStdString();
        EXPECT_FALSE(xmlWithinLimits(siblings(row.maxElements), row.kind, &error));
        EXPECT_EQ(error, QStringLiteral("The document has more than %1 elements").arg(row.maxElements));
    }
}

TEST(GuardedXmlTest, ADocumentOfTheLimitsSizeIsRead) {
    const qint64 limit = xmlLimits(XmlKind::StartDocument).maxBytes;
    QDomDocument document;
    QString error;
    EXPECT_TRUE(readGuardedXml(ofSize(limit), XmlKind::StartDocument, document, &error))
        << error.toStdString();
    EXPECT_EQ(document.documentElement().text().size(), limit - 7);
    EXPECT_FALSE(readGuardedXml(ofSize(limit + 1), XmlKind::StartDocument, document, &error));
}

TEST(GuardedXmlTest, TheDepthCountsOpenElementsNotAllOfThem) {
    // Many siblings, each one level below the root, and depth that comes back down between them.
    QByteArray wide = "<r>" + QByteArray("<b><c/></b>").repeated(100000) + nested(63) + "</r>";
    QDomDocument document;
    QString error;
    EXPECT_TRUE(readGuardedXml(wide, XmlKind::BackendAnswer, document, &error)) << error.toStdString();
    EXPECT_EQ(document.documentElement().childNodes().size(), 100001);
}

TEST(GuardedXmlTest, AHostileDocumentEndsAtOnceWhetherClosedOrNot) {
    // The shape that once froze the window and then crashed it: 150,000 nested elements in about 1 MB.
    const QByteArray closed = nested(150000);
    const QByteArray open = QByteArray("<a>").repeated(350000);
    for (const QByteArray& text : {closed, open}) {
        QDomDocument document;
        EXPECT_FALSE(readGuardedXml(text, XmlKind::ServerAnswer, document));
        EXPECT_FALSE(xmlWithinLimits(text, XmlKind::BackendAnswer));
    }
}

// `count` attributes named a0, a1, …, each written as `form` with %1 for its number.
QByteArray attributeList(int count, const char* form = " a%1=''") {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QString::fromLatin1(form).arg(i).toLatin1();
    return text;
}

// Each document type declaration of the table below, with `count` definitions of attributes named a0,
// a1, …: all in one list, or one list each.
QByteArray attributeDefinitions(int count, bool oneListEach) {
    QByteArray subset = oneListEach ? QByteArray() : QByteArray("<!ATTLIST z");
    for (int i = 0; i < count; ++i) {
        const QByteArray definition = " a" + QByteArray::number(i) + " CDATA \"\"";
        subset += oneListEach ? "<!ATTLIST z" + definition + ">" : definition;
    }
    return "<!DOCTYPE r [" + subset + (oneListEach ? "" : ">") + "]><r/>";
}

// `text` in UTF-16, little-endian, with or without its byte-order mark.
QByteArray utf16(const QString& text, bool mark) {
    return (mark ? QByteArray("\xff\xfe") : QByteArray()) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(GuardedXmlTest, EachHostileDocumentIsRefusedByTheCapOrRuleItBreaksBeforeAnyTreeIsBuilt) {
    const XmlLimits server = xmlLimits(XmlKind::ServerAnswer);
    const QString attributesCap = QStringLiteral("An element of the document has more than 64 attributes");
    const QString elementsCap =
        QStringLiteral("The document has more than %1 elements").arg(server.maxElements);
    const QString totalCap =
        QStringLiteral("The document has more than %1 attributes").arg(server.maxElements);
    const QString documentType = QStringLiteral("The document has a document type declaration");
    const QString declaration = QStringLiteral("The document's XML declaration is malformed");
    const QString notUtf8 = QStringLiteral("The document is not in UTF-8");
    const QString declaredOther = QStringLiteral("The document declares another encoding than UTF-8");
    // In UTF-7 the markup's characters may be written as other bytes: '<' as +ADw-, '=' as +AD0-.
    const QByteArray utf7Root = "+ADw-r" + attributeList(80000, " a%1+AD0-''") + "/+AD4-";
    // beforeReader: refused by the pass before the XML reader, which then never sees the text; the
    // others by the streaming pass of the reader, before any tree.
    const struct {
        const char* name;
        QByteArray text;
        QString refusedBy;
        bool beforeReader = true;
    } rows[] = {
        // Held the window for 89 s in the reader's attribute comparisons.
        {"one element of 150,000 attributes", "<r" + attributeList(150000) + "/>", attributesCap},
        // The reader would call the repeated name an error; the count comes first.
        {"65 attributes of one name", "<r" + attributeList(65, " a='%1'") + "/>", attributesCap},
        {"an element deep inside, after a quote in the text and in a comment",
         "<r>it's \"<!-- ' \" --><b x='>'" + attributeList(64) + "/></r>", attributesCap},
        {"after a CDATA section and an instruction that hold a quote",
         "<?xml version='1.0'?><r><![CDATA[ ' ]]><?pi \" ?><b" + attributeList(65) + "/></r>", attributesCap},
        // An account-server answer of 80,000 definitions (1.27 MB) held the window 56 s: the reader
        // compares each definition with every earlier one.
        {"80,000 attribute definitions in one list", attributeDefinitions(80000, false), documentType},
        {"80,000 lists of one definition each", attributeDefinitions(80000, true), documentType},
        {"a document type declaration without an internal subset", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>",
         documentType},
        {"a document type declaration of a name alone", "<?xml version='1.0'?>\n<!DOCTYPE r>\n<r/>",
         documentType},
        {"one that declares entities",
         "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r>" +
             QByteArray("&e;").repeated(3000) + "</r>",
         documentType},
        {"after a comment", "<!-- <!DOCTYPE --><!DOCTYPE r [<!ENTITY e \"<b/>\">]><r>&e;</r>", documentType},
        // The reader decodes as the declaration says; a scan of the raw bytes would see no markup.
        {"80,000 attributes in UTF-7 behind a line break after encoding=",
         "<?xml version='1.0' encoding=\n'UTF-7'?>" + utf7Root, declaredOther},
        {"UTF-7 behind carriage returns around =", "<?xml version='1.0'\rencoding\r=\r'UTF-7'?>" + utf7Root,
         declaredOther},
        {"UTF-7 behind tabs", "<?xml\tversion='1.0'\tencoding\t=\t\"UTF-7\"?>" + utf7Root, declaredOther},
        {"an encoding the reader does not know", "<?xml version='1.0' encoding='x-unknown'?><r/>",
         declaredOther},
        {"EBCDIC, whose markup is no ASCII", "<?xml version='1.0' encoding='IBM037'?><r/>", declaredOther},
        {"Shift_JIS, of two bytes for most characters", "<?xml version='1.0' encoding='Shift_JIS'?><r/>",
         declaredOther},
        {"a UTF-8 mark before a declaration of UTF-16",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-16'?><r/>", declaredOther},
        // The reader takes the last of two.
        {"a second encoding", "<?xml version='1.0' encoding='UTF-8' encoding='UTF-7'?>" + utf7Root,
         declaration},
        {"an encoding before the version", "<?xml encoding='UTF-7' version='1.0'?>" + utf7Root, declaration},
        {"a declaration after the start", "\n<?xml version='1.0' encoding='UTF-7'?>" + utf7Root, declaration},
        {"a declaration in capitals", "<?XML version='1.0' encoding='UTF-7'?>" + utf7Root, declaration},
        {"UTF-16 with its mark",
         utf16(QStringLiteral("<r") + QString::fromLatin1(attributeList(65)) + "/>", true), notUtf8},
        {"UTF-16 without a mark", utf16(QStringLiteral("<r/>"), false), notUtf8},
        {"UTF-32 with its mark", QByteArray("\xff\xfe\0\0<\0\0\0r\0\0\0/\0\0\0>\0\0\0", 20), notUtf8},
        // 32 MB of these once took 18 s and 2.27 GB as a tree.
        {"empty elements side by side", siblings(server.maxElements), elementsCap, false},
        {"many elements each at the attribute limit",
         "<r>" + ("<b" + attributeList(64) + "/>").repeated(server.maxElements / 64 + 1) + "</r>", totalCap,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_EQ(passesScanBeforeReader(row.text, server.maxAttributes, &error), !row.beforeReader);
        if (row.beforeReader) {
            EXPECT_EQ(error, row.refusedBy) << "refused before the XML reader";
        }
        EXPECT_FALSE(xmlWithinLimits(row.text, XmlKind::ServerAnswer, &error));
        EXPECT_EQ(error, row.refusedBy);
        QDomDocument document;
        EXPECT_FALSE(readGuardedXml(row.text, XmlKind::ServerAnswer, document, &error));
        EXPECT_EQ(error, row.refusedBy);
        EXPECT_TRUE(document.documentElement().isNull());
    }
}

TEST(GuardedXmlTest, EveryKindRefusesADocumentTypeAndAnotherEncodingAlsoInADecodedText) {
    const QString documentType = QStringLiteral("The document has a document type declaration");
    const QString declaredOther = QStringLiteral("The document declares another encoding than UTF-8");
    const QString texts[] = {QStringLiteral("<!DOCTYPE r><r/>"),
                             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>")};
    for (const XmlKind kind : {XmlKind::DeviceFile, XmlKind::StartDocument, XmlKind::ServerAnswer,
                               XmlKind::BackendAnswer, XmlKind::Contacts, XmlKind::ProgramFile}) {
        SCOPED_TRACE(int(kind));
        QDomDocument document;
        QString error;
        EXPECT_FALSE(readGuardedXml(texts[0].toUtf8(), kind, document, &error));
        EXPECT_EQ(error, documentType);
        EXPECT_FALSE(readGuardedXml(texts[0], kind, document, &error));
        EXPECT_EQ(error, documentType);
        EXPECT_FALSE(readGuardedXml(texts[1], kind, document, &error));
        EXPECT_EQ(error, declaredOther);
    }
}

TEST(GuardedXmlTest, TheXmlDeclarationIsReadAsXmlReadsIt) {
    // Each is read as QDomDocument reads it: white space of every kind around '=' and between the
    // pseudo-attributes, either quote, the name of the encoding in any case, with or without a mark.
    const QByteArray accepted[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>",
        "<?xml version='1.0' encoding='utf-8'?><r/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xc3\xa4</r>",
        "<?xml version = \"1.0\"\r\n\tencoding\n=\r'Utf-8'\n standalone='yes' ?><r/>",
        "<?xml version=\"1.0\"?><r/>",
        "<?xml version=\"1.0\" standalone=\"no\"?><r/>",
        "<?xml-stylesheet href=\"s.css\"?><r/>",
        "<r/>",
    };
    for (const QByteArray& text : accepted) {
        SCOPED_TRACE(text.toStdString());
        QDomDocument expected;
        ASSERT_TRUE(expected.setContent(text));
        QDomDocument document;
        QString error;
        EXPECT_TRUE(readGuardedXml(text, XmlKind::ProgramFile, document, &error)) << error.toStdString();
        EXPECT_EQ(document.toString(1), expected.toString(1));
    }
}

// A document that declares `encoding`, whose root holds `text` in an attribute and as its text.
QByteArray declaring(const char* encoding, const QByteArray& text) {
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>\n<r a=\"" + text + "\">" +
           text + "</r>";
}

// A start document, a server's answer, a web account's answer or a file beside the program may come from a
// writer that uses an encoding of one byte per character; each is read in the one it declares, under its
// name in any case or a common alias, by the tree reader and by a reader of its own alike. The device's
// record and the back end's answers, which this system writes in UTF-8, stay UTF-8.
TEST(GuardedXmlTest, TheKindsOutsideWritersWriteAreReadInTheOneByteEncodingTheyDeclare) {
    const struct {
        const char* encoding;
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"ISO-8859-1",
         "Stra\xdf"
         "e \xe9t\xe9",
         QString::fromUtf8("Straße été")},
        {"iso-8859-2", "\xb1\xea", QString::fromUtf8("ąę")},
        {"ISO_8859-5", "\xbf\xe0\xd8", QString::fromUtf8("При")},
        {"ISO-8859-7", "\xe1", QString::fromUtf8("α")},
        {"ISO-8859-15", "\xa4", QString::fromUtf8("€")},
        {"latin1", "\xe4", QString::fromUtf8("ä")},
        {"windows-1252", "\x80 \x93q\x94", QString::fromUtf8("€ “q”")},
        {"Windows-1250", "\x8a", QString::fromUtf8("Š")},
        {"cp1251", "\xcf\xf0\xe8", QString::fromUtf8("При")},
        {"windows-1258", "\xc3", QString::fromUtf8("Ă")},
        {"US-ASCII", "plain &amp; simple", QStringLiteral("plain & simple")},
    };
    const QString declaredOther = QStringLiteral("The document declares another encoding than UTF-8");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.encoding);
        const QByteArray text = declaring(row.encoding, row.bytes);
        for (const XmlKind kind :
             {XmlKind::StartDocument, XmlKind::ServerAnswer, XmlKind::Contacts, XmlKind::ProgramFile}) {
            SCOPED_TRACE(int(kind));
            QDomDocument document;
            QString error;
            ASSERT_TRUE(readGuardedXml(text, kind, document, &error)) << error.toStdString();
            EXPECT_EQ(document.documentElement().text(), row.text);
            EXPECT_EQ(document.documentElement().attribute(QStringLiteral("a")), row.text);
            QByteArray readerText;
            ASSERT_TRUE(xmlWithinLimits(text, kind, &error, &readerText)) << error.toStdString();
            QDomDocument own;
            ASSERT_TRUE(own.setContent(readerText));
            EXPECT_EQ(own.documentElement().text(), row.text);
        }
        for (const XmlKind kind : {XmlKind::DeviceFile, XmlKind::BackendAnswer}) {
            SCOPED_TRACE(int(kind));
            QDomDocument document;
            QString error;
            EXPECT_EQ(readGuardedXmlOutcome(text, kind, document, &error), XmlOutcome::Refused);
            EXPECT_EQ(error, declaredOther);
        }
    }
}

// Only encodings of one byte per character whose first half is ASCII are taken; a byte that stands for no
// character of the one declared makes no text, and the decoded text meets every rule of the pass before
// the reader. The size limit counts the document as it came, however much longer its UTF-8 is.
TEST(GuardedXmlTest, OnlyOneByteEncodingsAreTakenAndTheirTextMeetsEveryRuleOnceDecoded) {
    const QString declaredOther = QStringLiteral("The document declares another encoding than UTF-8");
    const QString undecodable =
        QStringLiteral("The document has a byte that is no character of the encoding it declares");
    const qint64 limit = xmlLimits(XmlKind::StartDocument).maxBytes;
    // A start document of `bytes` bytes, all accents but its markup.
    const auto accents = [](qint64 bytes) {
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>";
        return head + QByteArray(bytes - head.size() - 4, '\xe9') + "</r>";
    };
    const struct {
        const char* what;
        QByteArray text;
        XmlOutcome outcome;
        QString error; // for a refusal
    } rows[] = {
        {"a byte above ASCII in US-ASCII", declaring("US-ASCII", "\xe9"), XmlOutcome::Malformed, undecodable},
        {"a byte windows-1252 leaves unassigned", declaring("windows-1252", "\x81"), XmlOutcome::Malformed,
         undecodable},
        {"ISO-8859-12, which does not exist", declaring("ISO-8859-12", "x"), XmlOutcome::Refused,
         declaredOther},
        {"a part number written with a nought", declaring("ISO-8859-01", "x"), XmlOutcome::Refused,
         declaredOther},
        {"UTF-7", declaring("UTF-7", "+ADw-b/+AD4-"), XmlOutcome::Refused, declaredOther},
        {"UTF-16 named in a text of single bytes", declaring("UTF-16", "x"), XmlOutcome::Refused,
         declaredOther},
        {"UTF-32", declaring("UTF-32", "x"), XmlOutcome::Refused, declaredOther},
        {"the UTF-8 mark before a one-byte declaration", "\xEF\xBB\xBF" + declaring("ISO-8859-1", "\xe4"),
         XmlOutcome::Refused, declaredOther},
        {"a document type behind a one-byte declaration",
         "<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE r><r>\xe4</r>", XmlOutcome::Refused,
         QStringLiteral("The document has a document type declaration")},
        {"65 attributes behind a one-byte declaration",
         "<?xml version='1.0' encoding='ISO-8859-1'?><r" + attributeList(65) + ">\xe4</r>",
         XmlOutcome::Refused, QStringLiteral("An element of the document has more than 64 attributes")},
        {"a second declaration behind a one-byte one",
         "<?xml version='1.0' encoding='ISO-8859-1'?><r/><?xml version='1.0' encoding='UTF-7'?>",
         XmlOutcome::Refused, QStringLiteral("The document's XML declaration is malformed")},
        {"not well-formed once decoded", declaring("ISO-8859-1", "\xe4<"), XmlOutcome::Malformed, QString()},
        {"at the size limit, twice as long in UTF-8", accents(limit), XmlOutcome::Read, QString()},
        {"one byte past the size limit", accents(limit + 1), XmlOutcome::Refused,
         QStringLiteral("The document is larger than %1 bytes").arg(limit)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDomDocument document;
        QString error;
        EXPECT_EQ(readGuardedXmlOutcome(row.text, XmlKind::StartDocument, document, &error), row.outcome);
        if (!row.error.isEmpty()) {
            EXPECT_EQ(error, row.error);
        }
        EXPECT_EQ(document.documentElement().isNull(), row.outcome != XmlOutcome::Read);
    }
}

TEST(GuardedXmlTest, EveryRealDocumentTheRepositoryHoldsIsRead) {
    // The program's own files; the answers of the back end and of the stand-in servers are read by the
    // tests of their readers.
    const QStringList folders = {QStringLiteral("share/Lorix/tpl"), QStringLiteral("share/etc"),
                                 QStringLiteral("gui/core/settings"), QStringLiteral("gui/errors"),
                                 QStringLiteral("gui/contacts/models")};
    int read = 0;
    for (const QString& folder : folders) {
        const QDir dir(QStringLiteral(LORIX_SOURCE_DIR "/") + folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            SCOPED_TRACE((folder + QLatin1Char('/') + name).toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QDomDocument document;
            QString error;
            EXPECT_TRUE(readGuardedXml(&file, XmlKind::ProgramFile, document, &error)) << error.toStdString();
            ++read;
        }
    }
    EXPECT_GE(read, 35);
}

TEST(GuardedXmlTest, AContactsFeedOf100000EntriesIsWithinItsLimits) {
    QByteArray feed = "<?xml version='1.0' encoding='UTF-8'?><feed xmlns:gd='urn:gd'><title>Contacts</title>";
    for (int i = 0; i < 100000; ++i) {
        const QByteArray n = QByteArray::number(i);
        feed += "<entry><id>urn:" + n + "</id><title>Contact " + n +
                "</title><gd:structuredPostalAddress rel='h'><gd:formattedAddress>Main Street " + n +
                ", Town</gd:formattedAddress></gd:structuredPostalAddress></entry>";
    }
    feed += "</feed>";
    ASSERT_GT(feed.size(), 14000000);
    QString error;
    EXPECT_TRUE(xmlWithinLimits(feed, XmlKind::Contacts, &error)) << error.toStdString();
}

TEST(GuardedXmlTest, WellFormedAndMalformedDocumentsReadAsQDomDocumentReadsThem) {
    const QByteArray texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\">  <b>x &amp; y</b><!-- c "
        "--><![CDATA[<d>]]></r>",
        // Prefixes without declarations are plain names, as without namespace processing.
        "<p:r><q:b p:x=\"1\"/></p:r>",
        "<r><b></r>",
        "",
        "not xml",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QDomDocument expected;
        QString expectedError;
        const bool expectedParsed = static_cast<bool>(expected.setContent(text, false, &expectedError));
        QDomDocument document;
        QString error;
        EXPECT_EQ(readGuardedXml(text, XmlKind::DeviceFile, document, &error), expectedParsed);
        EXPECT_EQ(error, expectedError);
        EXPECT_EQ(document.toString(1), expected.toString(1));

        QByteArray bytes = text;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QDomDocument fromDevice;
        EXPECT_EQ(readGuardedXml(&buffer, XmlKind::DeviceFile, fromDevice), expectedParsed);
        EXPECT_EQ(fromDevice.toString(1), expected.toString(1));
    }
}

TEST(GuardedXmlTest, ADeviceIsReadOnlyOneBytePastTheLimit) {
    QByteArray bytes = ofSize(xmlLimits(XmlKind::StartDocument).maxBytes * 4);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QDomDocument document;
    EXPECT_FALSE(readGuardedXml(&buffer, XmlKind::StartDocument, document));
    EXPECT_EQ(buffer.pos(), xmlLimits(XmlKind::StartDocument).maxBytes + 1);
}

} // namespace
} // namespace ZorivanLorix
