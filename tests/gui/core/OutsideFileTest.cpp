// The one open of a file from outside: only a regular file within its kind's limit opens, nothing else is
// opened at all (a FIFO would hold the window), a file the user names on the PC is reached through its
// links while a device file stays below its drive's folder however its folders are linked, and what was
// checked is what is read and written, whatever takes its name between the check and the use.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/DiskName.h"
#include "gui/core/OutsideFile.h"
#include "tests/support/gui/ScratchFifo.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A sparse file: gigabytes take no room.
void sized(const QString& path, qint64 size) {
    write(path, QByteArray());
    ASSERT_TRUE(QFile::resize(path, size));
}

void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

class OutsideFileTest : public ::testing::Test {
protected:
    ~OutsideFileTest() override { OutsideFile::setCheckedHook(nullptr); }

    QString pc(const QString& name) const { return tree.path(QStringLiteral("pc/")) + name; }
    QString device(const QString& relative) const { return drives.internal() + QLatin1Char('/') + relative; }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
};

TEST_F(OutsideFileTest, OnlyARegularFileWithinItsKindsLimitOpensAndNothingElseIsOpenedAtAll) {
    const qint64 limit = outsideFileLimit(OutsideKind::StartDocument);
    QDir().mkpath(pc(QString()));
    sized(pc(QStringLiteral("empty")), 0);
    sized(pc(QStringLiteral("at")), limit);
    sized(pc(QStringLiteral("over")), limit + 1);
    sized(pc(QStringLiteral("huge")), qint64(3) << 30);
    ScratchFifo fifo(pc(QStringLiteral("start.fifo")), "<lorixStart/>");
    ASSERT_TRUE(fifo.ok());
    link(pc(QStringLiteral("start.fifo")), pc(QStringLiteral("link.fifo")));
    link(pc(QStringLiteral("at")), pc(QStringLiteral("link.file")));
    link(pc(QStringLiteral("link.file")), pc(QStringLiteral("link.link")));
    link(pc(QStringLiteral("over")), pc(QStringLiteral("link.over")));
    link(pc(QStringLiteral("folder")), pc(QStringLiteral("link.folder")));
    link(pc(QStringLiteral("missing")), pc(QStringLiteral("link.nothing")));
    QDir().mkpath(pc(QStringLiteral("folder")));
    QDir().mkpath(pc(QStringLiteral("by/way")));
    link(pc(QStringLiteral("by")), pc(QStringLiteral("through")));
    sized(pc(QStringLiteral("by/way/file")), 10);
    const struct {
        const char* what;
        QString path;
        OutsideFile::State state;
    } rows[] = {
        {"an empty file", pc(QStringLiteral("empty")), OutsideFile::Open},
        {"a file at the limit", pc(QStringLiteral("at")), OutsideFile::Open},
        {"a file one byte over the limit", pc(QStringLiteral("over")), OutsideFile::TooLarge},
        {"a sparse file of 3 GiB", pc(QStringLiteral("huge")), OutsideFile::TooLarge},
        {"a FIFO", pc(QStringLiteral("start.fifo")), OutsideFile::NotRegular},
        // The user's own links lead to what they name, which is checked as if named directly.
        {"a link to a FIFO", pc(QStringLiteral("link.fifo")), OutsideFile::NotRegular},
        {"a link to a file", pc(QStringLiteral("link.file")), OutsideFile::Open},
        {"a link to a link to a file", pc(QStringLiteral("link.link")), OutsideFile::Open},
        {"a link to a file over the limit", pc(QStringLiteral("link.over")), OutsideFile::TooLarge},
        {"a link to a folder", pc(QStringLiteral("link.folder")), OutsideFile::NotRegular},
        {"a link to nothing", pc(QStringLiteral("link.nothing")), OutsideFile::Missing},
        {"a folder", pc(QStringLiteral("folder")), OutsideFile::NotRegular},
        {"a file whose folder the user reached by a link", pc(QStringLiteral("through/way/file")),
         OutsideFile::Open},
        {"nothing", pc(QStringLiteral("missing")), OutsideFile::Missing},
        {"no path", QString(), OutsideFile::Missing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OutsideFile file = OutsideFile::openPcFile(row.path, OutsideKind::StartDocument);
        EXPECT_EQ(file.state(), row.state);
        EXPECT_EQ(file.file().isOpen(), row.state == OutsideFile::Open);
        QByteArray bytes("left over");
        EXPECT_EQ(file.readAll(bytes), row.state == OutsideFile::Open);
        if (row.state == OutsideFile::Open)
            EXPECT_EQ(bytes, QByteArray(QFileInfo(row.path).size(), '\0'));
        else
            EXPECT_TRUE(bytes.isEmpty());
    }
    EXPECT_FALSE(fifo.opened());

    // A name that is not UTF-8 opens by its bytes.
    const QByteArray latin1 = QFile::encodeName(pc(QString())) + "Stra\337e.lorixroute";
    const int descriptor = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "route", 5), 5);
    ::close(descriptor);
    QByteArray bytes;
    EXPECT_TRUE(OutsideFile::openPcFile(diskNameText(latin1), OutsideKind::RouteFile).readAll(bytes));
    EXPECT_EQ(bytes, QByteArray("route"));
    ::unlink(latin1.constData());
}

// A file that grows past its limit after it was opened is read no further than one byte past it.
TEST_F(OutsideFileTest, AFileThatGrowsPastItsLimitOnceOpenIsNotRead) {
    const qint64 limit = outsideFileLimit(OutsideKind::PendingActionRecord);
    sized(device(QStringLiteral("grows")), limit);
    OutsideFile file =
        OutsideFile::openDeviceFile(QStringLiteral("E:/grows"), OutsideKind::PendingActionRecord);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(QFile::resize(device(QStringLiteral("grows")), qint64(3) << 30));
    QByteArray bytes;
    EXPECT_FALSE(file.readAll(bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

// A device file is reached from its drive's folder part by part: a link on the way, even one that stays on
// the device, and a ".." are never followed, so nothing outside the drive is read or written.
TEST_F(OutsideFileTest, ADeviceFileIsReachedFromItsDrivesFolderWithoutALinkOrAClimb) {
    const QString outside = tree.path(QStringLiteral("home/outside"));
    write(outside + QStringLiteral("/lorixcontacts.txt"), "outside");
    write(device(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt")), "inside");
    QDir().mkpath(device(QStringLiteral("Linked")));
    link(outside, device(QStringLiteral("Linked/Contacts")));
    link(device(QStringLiteral("ZORIVAN")), device(QStringLiteral("Inside")));
    link(outside + QStringLiteral("/lorixcontacts.txt"), device(QStringLiteral("ZORIVAN/Contacts/link.txt")));
    const struct {
        const char* what;
        QString drivePath;
        QByteArray read; // empty: refused
    } rows[] = {
        {"the file itself", QStringLiteral("E:/ZORIVAN/Contacts/lorixcontacts.txt"), "inside"},
        {"backslashes", QStringLiteral("E:\\ZORIVAN\\Contacts\\lorixcontacts.txt"), "inside"},
        {"a folder that is a link out", QStringLiteral("E:/Linked/Contacts/lorixcontacts.txt"), {}},
        {"a folder that is a link within", QStringLiteral("E:/Inside/Contacts/lorixcontacts.txt"), {}},
        {"the file a link out", QStringLiteral("E:/ZORIVAN/Contacts/link.txt"), {}},
        {"a climb out", QStringLiteral("E:/ZORIVAN/../../../home/outside/lorixcontacts.txt"), {}},
        {"a drive that is not there", QStringLiteral("Q:/ZORIVAN/Contacts/lorixcontacts.txt"), {}},
        {"no drive", QStringLiteral("/ZORIVAN/Contacts/lorixcontacts.txt"), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OutsideFile file = OutsideFile::openDeviceFile(row.drivePath, OutsideKind::DeviceContactsFile,
                                                       OutsideFile::ReadWrite);
        QByteArray bytes;
        EXPECT_EQ(file.readAll(bytes), !row.read.isEmpty());
        EXPECT_EQ(bytes, row.read);
        const qsizetype slash = row.drivePath.lastIndexOf(QLatin1Char('/'));
        OutsideFolder::openDeviceFolder(row.drivePath.left(slash + 1))
            .writeFile(QStringLiteral("new.txt"), [](QFile& f) { return f.write("x") == 1; });
    }
    EXPECT_EQ(readAll(outside + QStringLiteral("/lorixcontacts.txt")), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/new.txt")));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("lorixcontacts.txt")});
}

// What is put under the name between the check and the use gets nothing: the file that was checked is
// the one read and written. A FIFO put there is never opened; a link put there leads nowhere.
TEST_F(OutsideFileTest, WhatTakesTheNameBetweenTheCheckAndTheUseIsNeitherReadNorWritten) {
    const QString outside = tree.path(QStringLiteral("home/.bashrc"));
    write(outside, "user's own");
    std::unique_ptr<ScratchFifo> fifo;
    const struct {
        const char* what;
        const char* name;
        std::function<void(const QString& path)> swap;
    } rows[] = {
        {"a FIFO", "fifo.txt", [&](const QString& path) { fifo.reset(new ScratchFifo(path, "planted")); }},
        {"a link out", "link.txt", [&](const QString& path) { link(outside, path); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = device(QStringLiteral("ZORIVAN/") + QLatin1String(row.name));
        write(path, "checked");
        OutsideFile::setCheckedHook([&](const QByteArray&) {
            ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".old")));
            row.swap(path);
        });
        OutsideFile file =
            OutsideFile::openDeviceFile(QStringLiteral("E:/ZORIVAN/") + QLatin1String(row.name),
                                        OutsideKind::RouteFile, OutsideFile::ReadWrite);
        OutsideFile::setCheckedHook(nullptr);
        QByteArray bytes;
        ASSERT_TRUE(file.readAll(bytes));
        EXPECT_EQ(bytes, QByteArray("checked"));
        EXPECT_EQ(file.file().write(" and written"), 12);
        file.file().close();
        EXPECT_EQ(readAll(path + QStringLiteral(".old")), QByteArray("checked and written"));
    }
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->opened());
    EXPECT_EQ(readAll(outside), QByteArray("user's own"));
}

// A new file is written under a passing name in the folder that was checked and takes its name there in
// one step: in place of a link, never through it; a failed write leaves nothing; a folder swapped for a
// link after it was checked still gets the file, and the link's target does not.
TEST_F(OutsideFileTest, ANewFileTakesItsNameInTheCheckedFolderOnlyWhenComplete) {
    const QString outside = tree.path(QStringLiteral("home/outside"));
    write(outside + QStringLiteral("/r.lorixroute"), "outside");
    const QString routes = device(QStringLiteral("ZORIVAN/Routes"));
    QDir().mkpath(device(QStringLiteral("ZORIVAN")));
    const OutsideFolder folder = OutsideFolder::openDeviceFolder(QStringLiteral("E:/ZORIVAN/Routes/"), true);
    ASSERT_TRUE(folder.isOpen());
    EXPECT_TRUE(QFileInfo(routes).isDir());
    const auto fill = [](const QByteArray& bytes) {
        return [bytes](QFile& file) { return file.write(bytes) == bytes.size(); };
    };

    link(outside + QStringLiteral("/r.lorixroute"), routes + QStringLiteral("/r.lorixroute"));
    EXPECT_TRUE(folder.writeFile(QStringLiteral("r.lorixroute"), fill("new")));
    EXPECT_FALSE(QFileInfo(routes + QStringLiteral("/r.lorixroute")).isSymLink());
    EXPECT_EQ(readAll(routes + QStringLiteral("/r.lorixroute")), QByteArray("new"));

    EXPECT_FALSE(folder.writeFile(QStringLiteral("r.lorixroute"), [](QFile& file) {
        file.write("half");
        return false;
    }));
    EXPECT_EQ(readAll(routes + QStringLiteral("/r.lorixroute")), QByteArray("new"));
    EXPECT_EQ(QDir(routes).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("r.lorixroute")});

    // Creating never takes a name that anything has, a link least of all.
    link(outside + QStringLiteral("/r.lorixroute"), routes + QStringLiteral("/c.txt"));
    EXPECT_FALSE(folder.createFile(QStringLiteral("c.txt"), OutsideKind::DeviceContactsFile).isOpen());
    EXPECT_TRUE(folder.removeFile(QStringLiteral("c.txt")));
    EXPECT_TRUE(folder.createFile(QStringLiteral("c.txt"), OutsideKind::DeviceContactsFile).isOpen());

    ASSERT_TRUE(QDir().rename(routes, routes + QStringLiteral(".old")));
    link(outside, routes);
    EXPECT_TRUE(folder.writeFile(QStringLiteral("r.lorixroute"), fill("again")));
    EXPECT_EQ(readAll(routes + QStringLiteral(".old/r.lorixroute")), QByteArray("again"));
    EXPECT_EQ(readAll(outside + QStringLiteral("/r.lorixroute")), QByteArray("outside"));
}

} // namespace
} // namespace ZorivanLorix
