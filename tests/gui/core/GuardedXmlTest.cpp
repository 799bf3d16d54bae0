// The guarded XML reader: each kind of document has a size and a nesting limit (the values README lists),
// a document at a limit reads as before, one past it reads as malformed without a tree being built, and
// a well-formed document reads exactly as QDomDocument reads it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDomElement>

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

TEST(GuardedXmlTest, EachKindReadsUpToItsLimitsAndNoFurther) {
    const struct {
        const char* name;
        XmlKind kind;
        qint64 maxBytes;
        int maxDepth;
    } rows[] = {
        {"device file", XmlKind::DeviceFile, 64 * kKiB, 64},
        {"start document", XmlKind::StartDocument, 64 * kKiB, 64},
        {"server answer", XmlKind::ServerAnswer, 32 * kMiB, 64},
        {"back-end answer", XmlKind::BackendAnswer, 16 * kMiB, 64},
        {"contacts", XmlKind::Contacts, 64 * kMiB, 64},
        {"program file", XmlKind::ProgramFile, 16 * kMiB, 64},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(xmlLimits(row.kind).maxBytes, row.maxBytes);
        EXPECT_EQ(xmlLimits(row.kind).maxDepth, row.maxDepth);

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

TEST(GuardedXmlTest, WellFormedAndMalformedDocumentsReadAsQDomDocumentReadsThem) {
    const QByteArray texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\">  <b>x &amp; y</b><!-- c "
        "--><![CDATA[<d>]]></r>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe4</r>",
        // Prefixes without declarations are plain names, as without namespace processing.
        "<p:r><q:b p:x=\"1\"/></p:r>",
        "<!DOCTYPE r [<!ENTITY e \"<b>e</b>\">]><r>&e;</r>",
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
