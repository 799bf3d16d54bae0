// The start file of the command line: route and contact files, start documents and their parameters,
// links and one-byte encodings, and what is no readable file falling back to the main start.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "gui/core/StartFileReader.h"
#include "tests/support/gui/ScratchFifo.h"

namespace ZorivanLorix {
namespace {

class StartFileReaderTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& text) {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir m_folder;
};

TEST_F(StartFileReaderTest, RouteAndContactFilesByTheirEnding) {
    const struct {
        const char* name;
        int action;
    } cases[] = {{"Route.LORIXROUTE", 5},
                 {"a.b.LorixContact", 5},
                 {"a.b.lorixroute", 5},
                 {"x.lorixroute.bak", 0},
                 {"lorixroute", 0}};
    for (const auto& c : cases) {
        StartFileReader reader(m_folder.filePath(QString::fromLatin1(c.name))); // none of them exists
        reader.parse();
        EXPECT_EQ(reader.getAction(), c.action) << c.name;
    }
    StartFileReader none{QString()};
    none.parse();
    EXPECT_EQ(none.getAction(), 0);
    EXPECT_EQ(none.getPath(), QString());
}

TEST_F(StartFileReaderTest, StartDocuments) {
    const struct {
        const char* what;
        QByteArray text;
        int action;
        const char* url;
    } cases[] = {
        {"shop with blanks",
         "<lorixStart><action><name> SHOP </name><URL> /x?y=1 </URL></action></lorixStart>", 1, "/x?y=1"},
        {"lower-case name", "<lorixStart><action><name>shop</name></action></lorixStart>", 0, ""},
        {"drf", "<lorixStart><action><name>DRF</name></action></lorixStart>", 4, ""},
        {"lower-case root", "<lorixstart><action><name>SHOP</name></action></lorixstart>", 0, ""},
        {"broken", "<lorixStart><action><name>SHOP</name>", 0, ""},
        // Documents made to exhaust the reader read as broken ones, at once.
        {"150,000 nested elements",
         "<lorixStart><action><name>SHOP</name><URL>/x</URL></action>" + QByteArray("<a>").repeated(150000) +
             QByteArray("</a>").repeated(150000) + "</lorixStart>",
         0, ""},
        {"larger than a start document",
         "<lorixStart><action><name>SHOP</name><URL>/x</URL></action><!--" + QByteArray(70000, ' ') +
             "--></lorixStart>",
         0, ""},
    };
    for (const auto& c : cases) {
        StartFileReader reader(write(QStringLiteral("start.xml"), c.text));
        reader.parse();
        EXPECT_EQ(reader.getAction(), c.action) << c.what;
        EXPECT_EQ(reader.getUrl(), QString::fromLatin1(c.url)) << c.what;
    }
}

TEST_F(StartFileReaderTest, ParametersFromTheKeyValuePairs) {
    StartFileReader reader(
        write(QStringLiteral("start.xml"),
              "<lorixStart><action><name>DOWNLOAD</name><extraStringParams>"
              "<p><key></key><value>lost</value><key1>CLIENT_TYPE</key1><value1>PC</value1></p>"
              "<q><key>MP_PRODUCT_KEY</key><value>A&amp;B</value></q>"
              "<r><key>MP_PRODUCT_KEY</key><value>later</value></r>"
              "</extraStringParams></action></lorixStart>"));
    reader.parse();
    EXPECT_EQ(reader.getAction(), 2);
    EXPECT_EQ(reader.getParameter(QStringLiteral("CLIENT_TYPE")), QStringLiteral("PC"));
    EXPECT_EQ(reader.getParameter(QStringLiteral("MP_PRODUCT_KEY")), QStringLiteral("later"));
    EXPECT_EQ(reader.getParameter(QString()), QString());
    EXPECT_EQ(reader.getParameter(QStringLiteral("CONTENT_ITEM_VERSION")), QString());
}

TEST_F(StartFileReaderTest, ANonAsciiPathIsRead) {
    const QString path = write(QStringLiteral("Stårt ñame.xml"),
                               "<lorixStart><action><name>SHOP</name></action></lorixStart>");
    StartFileReader reader(path);
    reader.parse();
    EXPECT_EQ(reader.getAction(), 1);
    EXPECT_EQ(reader.getPath(), path);
}

// The start document the user's program hands over may be named through the user's own links, and be
// written in the encoding of one byte per character its declaration names; what is still refused falls
// back to the main start.
TEST_F(StartFileReaderTest, AStartDocumentIsReadThroughItsLinksAndInTheOneByteEncodingItDeclares) {
    const QByteArray shop = "<lorixStart><action><name>SHOP</name><URL>/x</URL></action></lorixStart>";
    const QString plain = write(QStringLiteral("plain.xml"), shop);
    ASSERT_TRUE(QFile::link(plain, m_folder.filePath(QStringLiteral("link.xml"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("link.xml"), m_folder.filePath(QStringLiteral("relative.xml"))));
    const auto declaring = [](const char* encoding, const QByteArray& url) {
        return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) +
               "\"?>\n<lorixStart><action><name>SHOP</name><URL>" + url + "</URL></action></lorixStart>";
    };
    const struct {
        const char* what;
        QString path;
        int action;
        QString url;
    } rows[] = {
        {"through a link", m_folder.filePath(QStringLiteral("link.xml")), 1, QStringLiteral("/x")},
        {"through a relative link to a link", m_folder.filePath(QStringLiteral("relative.xml")), 1,
         QStringLiteral("/x")},
        {"in ISO-8859-1", write(QStringLiteral("latin1.xml"), declaring("ISO-8859-1", "/caf\xe9")), 1,
         QString::fromUtf8("/café")},
        {"in windows-1252", write(QStringLiteral("ansi.xml"), declaring("windows-1252", "/\x80")), 1,
         QString::fromUtf8("/€")},
        {"in UTF-7", write(QStringLiteral("utf7.xml"), declaring("UTF-7", "/x")), 0, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StartFileReader reader(row.path);
        reader.parse();
        EXPECT_EQ(reader.getAction(), row.action);
        EXPECT_EQ(reader.getUrl(), row.url);
        EXPECT_EQ(reader.getPath(), row.path);
    }
}

// What the command line names need not be a file: a FIFO is neither waited on nor read (there would be
// no window until something wrote into it), and a file far larger than a start document is not read.
// Each falls back to the main start.
TEST_F(StartFileReaderTest, WhatIsNoRegularFileWithinTheLimitIsNeitherWaitedForNorRead) {
    const QByteArray shop = "<lorixStart><action><name>SHOP</name><URL>/x</URL></action></lorixStart>";
    ScratchFifo fifo(m_folder.filePath(QStringLiteral("start.xml")), shop);
    ASSERT_TRUE(fifo.ok());
    const QString huge = write(QStringLiteral("huge.xml"), shop);
    ASSERT_TRUE(QFile::resize(huge, qint64(3) << 30)); // sparse
    ASSERT_TRUE(QFile::link(m_folder.filePath(QStringLiteral("start.xml")),
                            m_folder.filePath(QStringLiteral("link.xml"))));
    const struct {
        const char* what;
        QString path;
    } rows[] = {
        {"a FIFO", m_folder.filePath(QStringLiteral("start.xml"))},
        {"a link to a FIFO", m_folder.filePath(QStringLiteral("link.xml"))},
        {"a start document grown to 3 GiB", huge},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StartFileReader reader(row.path);
        reader.parse();
        EXPECT_EQ(reader.getAction(), 0);
        EXPECT_EQ(reader.getUrl(), QString());
        EXPECT_EQ(reader.getPath(), row.path);
    }
    EXPECT_FALSE(fifo.opened());
}

} // namespace
} // namespace ZorivanLorix
