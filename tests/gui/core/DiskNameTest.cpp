// The GUI's side of names as the disk has them: the same escape as the back end's, so a name taken
// from a document, or from the command line, comes back to the disk's bytes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/DiskName.h"

namespace ZorivanLorix {
namespace {

TEST(DiskNameTest, BytesComeBackAndTheReadableNameReadsEscapedBytesAsLatin1) {
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
        QString readable;
    } rows[] = {
        {"UTF-8", "Stra\303\237e", QString::fromUtf16(u"Stra\u00DFe"), QString::fromUtf16(u"Stra\u00DFe")},
        {"Latin-1", "Stra\337e", QString::fromUtf16(u"Stra\uF7DFe"), QString::fromUtf16(u"Stra\u00DFe")},
        {"a character of the escape range", "\xEF\x9F\x9F", QString::fromUtf16(u"\uF7EF\uF79F\uF79F"),
         QString::fromUtf8("\xC3\xAF\xC2\x9F\xC2\x9F")},
        {"a cut sequence", "a\xE2\x82", QString::fromUtf16(u"a\uF7E2\uF782"),
         QString::fromUtf8("a\xC3\xA2\xC2\x82")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(diskNameText(row.bytes), row.text);
        EXPECT_EQ(diskNameBytes(diskNameText(row.bytes)), row.bytes);
        // What a document carries and the back end sends back: the text's UTF-8.
        EXPECT_EQ(diskNameBytes(QString::fromUtf8(diskNameText(row.bytes).toUtf8())), row.bytes);
        EXPECT_EQ(readableDiskName(diskNameText(row.bytes)), row.readable);
    }
}

// A file dialog shows the bytes it cannot read as U+FFFD: the path it gives back is looked up among the
// folders' entries, and only an entry that alone shows that way is taken.
TEST(DiskNameTest, APathAsTheFileDialogShowsItComesBackAsTheDiskHasIt) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray base = QFile::encodeName(root.path()) + '/';
    for (const QByteArray& folder : {QByteArray("Fahrt"), QByteArray("M\xFCnchen")})
        ASSERT_EQ(::mkdir((base + folder).constData(), 0700), 0);
    const QByteArray files[] = {"Fahrt/Stra\xDF"
                                "e.csv",
                                "M\xFCnchen/B\xE4ren.csv", "Fahrt/tour.csv", "Fahrt/\xE4.csv",
                                "Fahrt/\xF6.csv"};
    for (const QByteArray& file : files) {
        const int descriptor = ::open((base + file).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }
    const struct {
        const char* what;
        QByteArray onDisk;
        bool found;
    } rows[] = {
        {"a UTF-8 name", "Fahrt/tour.csv", true},
        {"a Latin-1 file name",
         "Fahrt/Stra\xDF"
         "e.csv",
         true},
        {"a Latin-1 folder and file name", "M\xFCnchen/B\xE4ren.csv", true},
        {"two names the dialog shows the same", "Fahrt/\xE4.csv", false},
        {"a name nothing has",
         "Fahrt/Stra\xDF"
         "en.csv",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString shown = QFile::decodeName(base + row.onDisk);
        const QString result = diskPathOfShown(shown);
        if (row.found) {
            EXPECT_EQ(result, diskNameText(base + row.onDisk));
            EXPECT_TRUE(diskPathExists(result));
        } else {
            EXPECT_EQ(result, shown);
        }
    }
    // The temporary folder removes only names it can read.
    for (const QByteArray& file : files)
        ::unlink((base + file).constData());
    ::rmdir((base + "M\xFCnchen").constData());
}

} // namespace
} // namespace ZorivanLorix
