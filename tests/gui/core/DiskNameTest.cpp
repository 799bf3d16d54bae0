// The GUI's side of names as the disk has them: the same escape as the back end's, so a name taken
// from a document, or from the command line, comes back to the disk's bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/DiskName.h"
#include "tests/support/gui/ScratchFifo.h"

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
            QFile file;
            EXPECT_TRUE(openDiskFile(file, result, 1024));
        } else {
            EXPECT_EQ(result, shown);
        }
    }
    // Only a regular file opens.
    QFile folder;
    EXPECT_FALSE(openDiskFile(folder, diskNameText(base + "Fahrt"), 1024));
    // The temporary folder removes only names it can read.
    for (const QByteArray& file : files)
        ::unlink((base + file).constData());
    ::rmdir((base + "M\xFCnchen").constData());
}

// Files from outside are opened only when they are regular files within the caller's limit, and the
// limit is checked before anything is read. A FIFO is refused without being opened at all: opening one
// waits for a writer, and the GUI thread would wait with it.
TEST(DiskNameTest, OnlyARegularFileWithinTheLimitOpensAndNothingElseIsWaitedForOrRead) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray base = QFile::encodeName(root.path()) + '/';
    const qint64 limit = 1000;
    const auto sized = [&](const char* name, qint64 size) {
        const QByteArray path = base + name;
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(descriptor, 0);
        // Sparse: a file of gigabytes takes no room.
        EXPECT_EQ(::ftruncate(descriptor, size), 0);
        ::close(descriptor);
        return diskNameText(path);
    };
    ScratchFifo fifo(QFile::decodeName(base + "start.fifo"), "<lorixStart/>");
    ASSERT_TRUE(fifo.ok());
    ASSERT_EQ(::symlink((base + "start.fifo").constData(), (base + "link.fifo").constData()), 0);
    ASSERT_EQ(::mkdir((base + "folder").constData(), 0700), 0);
    const struct {
        const char* what;
        QString path;
        bool opens;
    } rows[] = {
        {"an empty file", sized("empty", 0), true},
        {"a file at the limit", sized("at", limit), true},
        {"a file one byte over the limit", sized("over", limit + 1), false},
        {"a sparse file of 3 GiB", sized("huge", qint64(3) << 30), false},
        {"a FIFO", diskNameText(base + "start.fifo"), false},
        {"a link to a FIFO", diskNameText(base + "link.fifo"), false},
        {"a folder", diskNameText(base + "folder"), false},
        {"nothing", diskNameText(base + "missing"), false},
        {"no path", QString(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QFile file;
        EXPECT_EQ(openDiskFile(file, row.path, limit), row.opens);
        EXPECT_EQ(file.isOpen(), row.opens);
        QByteArray bytes("left over");
        EXPECT_EQ(readDiskFile(row.path, limit, bytes), row.opens);
        if (row.opens)
            EXPECT_EQ(bytes, QByteArray(QFileInfo(row.path).size(), '\0'));
        else
            EXPECT_TRUE(bytes.isEmpty());
    }
    EXPECT_FALSE(fifo.opened());
}

} // namespace
} // namespace ZorivanLorix
