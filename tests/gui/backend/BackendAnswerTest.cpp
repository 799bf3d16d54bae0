// The top level of a back-end document as the progress monitor reads it: the root, the first child of
// each name with its text (the later ones of a long list only checked), and the documents that do not
// read.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "gui/backend/BackendAnswer.h"

namespace ZorivanLorix {
namespace {

TEST(BackendAnswerTest, TheFirstChildOfEachNameIsKeptAndABrokenOrOverLimitDocumentReadsAsNone) {
    const QByteArray backup = "<backup><name>b</name><size>1</size></backup>";
    const QByteArray many = backup.repeated(8000);
    const QByteArray deep = QByteArray("<a>").repeated(80) + QByteArray("</a>").repeated(80);
    const struct {
        const char* what;
        QByteArray text;
        bool read;
        QString rootName;
        QString firstBackup; // the text of the first child "backup"
        QString stat;        // the text of the child "stat"
    } documents[] = {
        {"short", "<LorixCLI><backup><name>a</name></backup>" + backup + "<stat>9</stat></LorixCLI>", true,
         "LorixCLI", "a", "9"},
        {"long", "<LorixCLI><backup><name>a</name></backup>" + many + "<stat>9</stat></LorixCLI>", true,
         "LorixCLI", "a", "9"},
        {"short, nested past the limit", "<LorixCLI><stat>9</stat>" + deep + "</LorixCLI>", false, "", "", ""},
        {"long, nested past the limit at its end", "<LorixCLI><stat>9</stat>" + many + deep + "</LorixCLI>",
         false, "", "", ""},
        {"long, cut short", "<LorixCLI><stat>9</stat>" + many, false, "", "", ""},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.what);
        TopLevelDocument document;
        ASSERT_EQ(document.parse(d.text), d.read);
        if (!d.read)
            continue; // the reader drops the document
        EXPECT_EQ(document.rootName, d.rootName);
        EXPECT_EQ(document.children.value(QStringLiteral("backup")).text, d.firstBackup);
        EXPECT_EQ(document.children.value(QStringLiteral("stat")).text, d.stat);
    }
}

} // namespace
} // namespace ZorivanLorix
