// The transfer of route and contact files onto a simulated device (drives E: and F: in a temporary
// tree): where a route lands and when it replaces a file, how contact lines are merged, and what the
// user is told when the device, the space or a file is not as needed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

#include "gui/controllers/web2pnd/Web2PndAction.h"
#include "gui/core/DiskName.h"
#include "gui/core/OutsideFile.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/QuietProgressViews.h"
#include "tests/support/gui/ScratchFifo.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class Web2PndActionTest : public ::testing::Test {
protected:
    Web2PndActionTest() {
        devices.device.driveLetter = QStringLiteral("E:");
        devices.device.secondDriveLetter = QStringLiteral("F:");
        devices.device.software.version = QStringLiteral("7.2");
        devices.device.softwareStorageFree = QStringLiteral("1000000000");
        IDeviceManager::registerInstance(&devices);
        QDir().mkpath(drives.internal() + QStringLiteral("/ZORIVAN"));
        QDir().mkpath(source(QString()));
        area.show();
        success.hide();
    }
    ~Web2PndActionTest() override {
        OutsideFile::setCheckedHook(nullptr);
        IDeviceManager::registerInstance(nullptr);
    }

    QString source(const QString& name) const { return tree.path(QStringLiteral("downloads/")) + name; }
    QString internal(const QString& relative) const {
        return drives.internal() + QLatin1Char('/') + relative;
    }
    QString card(const QString& relative) const { return drives.card() + QLatin1Char('/') + relative; }
    // One run as the user starts it; what it threw ("none", or the code).
    QString run(const QString& path) {
        Web2PndAction action(&success, &wait);
        try {
            action.run(path);
        } catch (const boost::shared_ptr<DeviceException>& error) {
            return QStringLiteral("device ") + error->getErrorCode()->code;
        } catch (const boost::shared_ptr<ServerException>& error) {
            return QStringLiteral("server ") + error->getErrorCode()->code;
        }
        return QStringLiteral("none");
    }
    bool succeeded() const { return success.isVisible(); }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    DeviceManagerDouble devices;
    ErrorDialogDouble dialog;
    RegisteredFileChooser chooser;
    QWidget area;
    GeneralConfirmationView success{&area};
    QuietWaitView wait;
};

TEST_F(Web2PndActionTest, ARouteIsCopiedIntoTheRoutesFolderOfItsLayout) {
    const QByteArray bytes("\x00route\r\nbytes\xff", 14);
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* file;
        const char* landsAt;
    } cases[] = {
        {"new file, name with two dots", [] {}, "a.b.LorixRoute", "ZORIVAN/Routes/a.b.LorixRoute"},
        {"a name with an apostrophe", [] {}, "it's.lorixroute", "ZORIVAN/Routes/it's.lorixroute"},
        {"both layouts: ZORIVAN's", [this] { QDir().mkpath(internal(QStringLiteral("QX6"))); },
         "r.lorixroute", "ZORIVAN/Routes/r.lorixroute"},
        {"only QX6",
         [this] {
             QDir(internal(QStringLiteral("ZORIVAN"))).removeRecursively();
             QDir().mkpath(internal(QStringLiteral("QX6")));
         },
         "r.lorixroute", "QX6/Routes/r.lorixroute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(drives.internal()).removeRecursively();
        QDir().mkpath(internal(QStringLiteral("ZORIVAN")));
        c.prepare();
        success.hide();
        writeDriveFile(source(QLatin1String(c.file)), bytes);
        EXPECT_EQ(run(source(QString::fromUtf8(c.file))), QStringLiteral("none"));
        EXPECT_EQ(readAll(internal(QString::fromUtf8(c.landsAt))), bytes);
        EXPECT_TRUE(succeeded());
        EXPECT_EQ(dialog.shown, QStringList());
        // Nothing but the route is left in the folder (no passing copy).
        EXPECT_EQ(
            QDir(QFileInfo(internal(QString::fromUtf8(c.landsAt))).path()).entryList(QDir::Files).size(), 1);
    }
}

// A name of `bytes` bytes (in UTF-8) ending in `extension`, of the form given: plain letters, two-byte
// letters (an odd byte made up by a plain one), or a space at the end or the start of what comes before
// the extension.
enum class NameForm { Plain, TwoByte, SpaceBeforeExtension, SpaceFirst };
QString nameOf(int bytes, NameForm form, const QString& extension) {
    const int rest = bytes - int(extension.toUtf8().size());
    switch (form) {
    case NameForm::Plain:
        return QString(rest, u'x') + extension;
    case NameForm::TwoByte:
        return QString(rest / 2, QChar(0xE9)) + QString(rest % 2, u'x') + extension;
    case NameForm::SpaceBeforeExtension:
        return QString(rest - 1, u'x') + u' ' + extension;
    case NameForm::SpaceFirst:
        return u' ' + QString(rest - 1, u'x') + extension;
    }
    return QString();
}

// Every name the file system takes, up to its longest of 255 bytes, works for a route and for a contacts
// file, given to the program or chosen: a route lands under its own name and nothing is left beside it.
TEST_F(Web2PndActionTest, EveryNameTheFileSystemTakesIsTransferred) {
    const QString routes = internal(QStringLiteral("ZORIVAN/Routes"));
    const QString contacts = internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"));
    const struct {
        const char* what;
        const char* extension;
        // What the device holds of the file named so, once it went there.
        std::function<bool(const QString& name, const QByteArray& bytes)> landed;
    } operations[] = {
        {"a route", ".lorixroute",
         [&](const QString& name, const QByteArray& bytes) {
             return readAll(routes + u'/' + name) == bytes &&
                    QDir(routes).entryList(QDir::Files | QDir::Hidden) == QStringList{name};
         }},
        {"a contacts file", ".lorixcontact",
         [&](const QString&, const QByteArray& bytes) { return readAll(contacts).endsWith("\n" + bytes); }},
    };
    const struct {
        const char* what;
        NameForm form;
    } forms[] = {
        {"plain", NameForm::Plain},
        {"in two-byte letters", NameForm::TwoByte},
        {"with a space before the extension", NameForm::SpaceBeforeExtension},
        {"beginning with a space", NameForm::SpaceFirst},
    };
    int files = 0;
    for (const auto& operation : operations) {
        for (const int bytes : {200, 240, 255}) {
            for (const auto& form : forms) {
                const QString name = nameOf(bytes, form.form, QLatin1String(operation.extension));
                SCOPED_TRACE(std::string(operation.what) + ", " + std::to_string(bytes) + " bytes, " +
                             form.what);
                ASSERT_EQ(name.toUtf8().size(), bytes);
                QDir(routes).removeRecursively();
                const QByteArray content = "L" + QByteArray::number(++files);
                writeDriveFile(source(name), content);
                dialog.shown.clear();
                success.hide();
                EXPECT_EQ(run(source(name)), QStringLiteral("none"));
                EXPECT_EQ(dialog.shown, QStringList());
                EXPECT_TRUE(succeeded());
                EXPECT_TRUE(operation.landed(name, content));
                QFile::remove(source(name));
            }
        }
    }
}

// A route or contacts file the user names through a link of the user's own is transferred as the file it
// leads to, under the name the user gave.
TEST_F(Web2PndActionTest, AFileNamedThroughALinkIsTransferred) {
    const QString kept = tree.path(QStringLiteral("elsewhere/"));
    writeDriveFile(kept + QStringLiteral("route.data"), "route");
    writeDriveFile(kept + QStringLiteral("contacts.data"), "L1\nL2");
    const struct {
        const char* what;
        QString link;
        QString target;
        QString landsAt;
        QByteArray landed;
    } rows[] = {
        {"a route", source(QStringLiteral("r.lorixroute")), kept + QStringLiteral("route.data"),
         internal(QStringLiteral("ZORIVAN/Routes/r.lorixroute")), "route"},
        {"a contacts file", source(QStringLiteral("c.lorixcontact")), kept + QStringLiteral("contacts.data"),
         internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt")), "[PluginVersion=1.0.0]\nL1\nL2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(QFile::link(row.target, row.link));
        dialog.shown.clear();
        success.hide();
        EXPECT_EQ(run(row.link), QStringLiteral("none"));
        EXPECT_EQ(dialog.shown, QStringList());
        EXPECT_TRUE(succeeded());
        EXPECT_EQ(readAll(row.landsAt), row.landed);
        EXPECT_FALSE(QFileInfo(row.landsAt).isSymLink());
    }
}

TEST_F(Web2PndActionTest, AnExistingRouteIsReplacedOnlyWithTheUsersConsent) {
    writeDriveFile(source(QStringLiteral("r.lorixroute")), "new");
    const QString target = internal(QStringLiteral("ZORIVAN/Routes/r.lorixroute"));
    writeDriveFile(target, "old");
    dialog.answers = {ViewResultCancel};
    run(source(QStringLiteral("r.lorixroute")));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2029")});
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_FALSE(succeeded());

    dialog.answers = {ViewResultNext};
    run(source(QStringLiteral("r.lorixroute")));
    EXPECT_EQ(readAll(target), QByteArray("new"));
    EXPECT_TRUE(succeeded());

    // A copy on the card only: the route goes to the internal drive, the card's copy away afterwards.
    QFile::remove(target);
    const QString cardCopy = card(QStringLiteral("ZORIVAN/Routes/r.lorixroute"));
    writeDriveFile(cardCopy, "card");
    dialog.shown.clear();
    dialog.answers = {ViewResultNext};
    run(source(QStringLiteral("r.lorixroute")));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2029")});
    EXPECT_EQ(readAll(target), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(cardCopy));
}

TEST_F(Web2PndActionTest, ARouteOpenedFromTheDeviceIsAlreadyThereAndStays) {
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"internal", internal(QStringLiteral("ZORIVAN/Routes/r.lorixroute"))},
        {"the card's copy", card(QStringLiteral("ZORIVAN/Routes/r.lorixroute"))},
        {"the card's copy by a longer road", card(QStringLiteral("ZORIVAN/Routes/../Routes/r.lorixroute"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(internal(QStringLiteral("ZORIVAN/Routes"))).removeRecursively();
        QDir(card(QStringLiteral("ZORIVAN"))).removeRecursively();
        writeDriveFile(QDir::cleanPath(c.path), "device's own");
        success.hide();
        dialog.shown.clear();
        run(c.path);
        EXPECT_EQ(dialog.shown, QStringList());
        EXPECT_TRUE(succeeded());
        EXPECT_EQ(readAll(QDir::cleanPath(c.path)), QByteArray("device's own"));
    }
}

TEST_F(Web2PndActionTest, ARouteNameNeverLeavesTheRoutesFolder) {
    // Only the last component counts: the file lands in the routes folder under its own name.
    writeDriveFile(source(QStringLiteral("x.lorixroute")), "x");
    QDir().mkpath(source(QStringLiteral("sub")));
    run(source(QStringLiteral("sub/../x.lorixroute")));
    EXPECT_EQ(readAll(internal(QStringLiteral("ZORIVAN/Routes/x.lorixroute"))), QByteArray("x"));

    // Names the device's file system would read as a path or a drive are refused.
    for (const char* name : {"a\\..\\b.lorixroute", "c:d.lorixroute"}) {
        SCOPED_TRACE(name);
        writeDriveFile(source(QLatin1String(name)), "y");
        dialog.shown.clear();
        success.hide();
        run(source(QLatin1String(name)));
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2027")});
        EXPECT_FALSE(succeeded());
    }
    EXPECT_EQ(QDir(internal(QStringLiteral("ZORIVAN/Routes"))).entryList(QDir::Files),
              QStringList{QStringLiteral("x.lorixroute")});
    EXPECT_EQ(QDir(drives.internal()).entryList(QDir::Files), QStringList());
}

TEST_F(Web2PndActionTest, EightMebibytesMustStayFreeBesideTheFile) {
    writeDriveFile(source(QStringLiteral("r.lorixroute")), QByteArray(1000, 'r'));
    const struct {
        const char* name;
        qint64 free;
        QStringList dialogs;
        bool copied;
    } cases[] = {
        {"one byte short", 1000 + 8388607, {QStringLiteral("CB1215")}, false},
        {"just enough", 1000 + 8388608, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(internal(QStringLiteral("ZORIVAN/Routes"))).removeRecursively();
        devices.device.softwareStorageFree = QString::number(c.free);
        dialog.shown.clear();
        run(source(QStringLiteral("r.lorixroute")));
        EXPECT_EQ(dialog.shown, c.dialogs);
        EXPECT_EQ(QFile::exists(internal(QStringLiteral("ZORIVAN/Routes/r.lorixroute"))), c.copied);
    }
    // The message asks for the designed 10 MB on the device's drive.
    ASSERT_TRUE(dialog.last);
    devices.device.softwareStorageFree = QStringLiteral("12");
    run(source(QStringLiteral("r.lorixroute")));
    EXPECT_EQ(dialog.last->code, QStringLiteral("CB1215"));
    EXPECT_EQ(dialog.last->parameters, (ErrorParameters{{QStringLiteral("PATH_SIZE"), QStringLiteral("10")},
                                                        {QStringLiteral("UNIT"), QStringLiteral("MB")},
                                                        {QStringLiteral("DRIVE"), QStringLiteral("E:")},
                                                        {QStringLiteral("PATH"), QStringLiteral("E:")}}));
    // Without a software storage the device's own free space counts.
    devices.device.softwareStorageFree.clear();
    devices.device.freeSpace = QStringLiteral("100000000");
    QDir(internal(QStringLiteral("ZORIVAN/Routes"))).removeRecursively();
    dialog.shown.clear();
    run(source(QStringLiteral("r.lorixroute")));
    EXPECT_EQ(dialog.shown, QStringList());
}

TEST_F(Web2PndActionTest, WhatIsNoTransferEndsWithoutAMessageOrWithItsError) {
    writeDriveFile(source(QStringLiteral("r.lorixroute.txt")), "t");
    writeDriveFile(source(QStringLiteral("r.lorixroute")), "r");
    EXPECT_EQ(run(source(QStringLiteral("r.lorixroute.txt"))), QStringLiteral("none"));
    EXPECT_EQ(dialog.shown, QStringList());

    // The user chooses: a cancelled choice ends the run quietly.
    EXPECT_EQ(run(QString()), QStringLiteral("none"));
    EXPECT_EQ(chooser->filters, QStringList{QStringLiteral("*.lorixroute *.lorixcontact")});
    EXPECT_FALSE(succeeded());

    // A source that cannot be read is named, never reported as transferred.
    run(source(QStringLiteral("gone.lorixroute")));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1218")});
    EXPECT_EQ(dialog.last->parameters.at(QStringLiteral("FILE")), source(QStringLiteral("gone.lorixroute")));
    EXPECT_FALSE(succeeded());

    // Software 6 takes no route; contacts it takes.
    devices.device.software.version = QStringLiteral("6.2");
    EXPECT_EQ(run(source(QStringLiteral("r.lorixroute"))), QStringLiteral("server FS201"));
    EXPECT_FALSE(QFile::exists(internal(QStringLiteral("ZORIVAN/Routes/r.lorixroute"))));
    writeDriveFile(source(QStringLiteral("c.lorixcontact")), "L1");
    EXPECT_EQ(run(source(QStringLiteral("c.lorixcontact"))), QStringLiteral("none"));
    EXPECT_TRUE(succeeded());

    // No device software on the drive: the user is asked to connect the device, before any choice.
    QDir(internal(QStringLiteral("ZORIVAN"))).removeRecursively();
    dialog.shown.clear();
    chooser->filters.clear();
    EXPECT_EQ(run(QString()), QStringLiteral("none"));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2001")});
    EXPECT_EQ(chooser->filters, QStringList());
}

// A start file named in Latin-1 (not UTF-8), as the program receives it: its route reaches the device
// under the name the user reads, and a transfer that fails takes back the Routes folder it made.
TEST_F(Web2PndActionTest, ARouteNamedInLatin1IsTransferredAndAFailedOneLeavesNoFolder) {
    const QByteArray folder = QFile::encodeName(source(QString()));
    const QByteArray latin1 = folder + "Stra\337e.lorixroute";
    const int file = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "route", 5), 5);
    ::close(file);
    const QString routes = internal(QStringLiteral("ZORIVAN/Routes"));

    EXPECT_EQ(run(diskNameText(latin1)), QStringLiteral("none"));
    EXPECT_EQ(dialog.shown, QStringList());
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(readAll(routes + QString::fromUtf16(u"/Stra\u00DFe.lorixroute")), QByteArray("route"));

    // The same name that cannot be read: named as the user reads it, and no empty folder stays behind.
    QDir(routes).removeRecursively();
    ::unlink(latin1.constData());
    success.hide();
    run(diskNameText(latin1));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1218")});
    EXPECT_EQ(dialog.last->parameters.at(QStringLiteral("FILE")),
              QFile::decodeName(folder) + QString::fromUtf16(u"Stra\u00DFe.lorixroute"));
    EXPECT_FALSE(succeeded());
    EXPECT_FALSE(QFileInfo::exists(routes));
    // A folder that was there before stays.
    QDir().mkpath(routes);
    run(source(QStringLiteral("gone.lorixroute")));
    EXPECT_TRUE(QFileInfo(routes).isDir());
}

TEST_F(Web2PndActionTest, ContactLinesAreMergedWholeIntoTheDevicesFile) {
    const QString deviceFile = internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"));
    const struct {
        const char* name;
        QByteArray sourceText;
        QByteArray fileAfter;
    } steps[] = {
        {"a new file: the header, then each line that has text", "L1\n\nL2\n",
         "[PluginVersion=1.0.0]\nL1\nL2"},
        {"only what is new", "L1\r\nL3", "[PluginVersion=1.0.0]\nL1\nL2\nL3"},
        {"a part of a longer line is a line of its own", "L", "[PluginVersion=1.0.0]\nL1\nL2\nL3\nL"},
        {"a line the source repeats comes twice", "M\nM\nL1", "[PluginVersion=1.0.0]\nL1\nL2\nL3\nL\nM\nM"},
        {"nothing new: nothing written", "L1\nM", "[PluginVersion=1.0.0]\nL1\nL2\nL3\nL\nM\nM"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        writeDriveFile(source(QStringLiteral("c.lorixcontact")), step.sourceText);
        success.hide();
        run(source(QStringLiteral("c.lorixcontact")));
        EXPECT_EQ(readAll(deviceFile), step.fileAfter);
        EXPECT_TRUE(succeeded());
        EXPECT_EQ(dialog.shown, QStringList());
    }
}

TEST_F(Web2PndActionTest, TheContactsFileOfTheCardIsUsedWhenOnlyItExists) {
    const QString cardFile = card(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"));
    writeDriveFile(cardFile, "[PluginVersion=1.0.0]\nL1");
    writeDriveFile(source(QStringLiteral("c.lorixcontact")), "L1\nL2");
    run(source(QStringLiteral("c.lorixcontact")));
    EXPECT_EQ(readAll(cardFile), QByteArray("[PluginVersion=1.0.0]\nL1\nL2"));
    EXPECT_FALSE(QFile::exists(internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"))));
}

TEST_F(Web2PndActionTest, AContactsFileThatCannotBeReadIsLeftAsItIs) {
    writeDriveFile(source(QStringLiteral("c.lorixcontact")), "L1");
    // Something is there under the file's name that no one can read as a file.
    const QString deviceFile = internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"));
    QDir().mkpath(deviceFile + QStringLiteral("/inside"));
    run(source(QStringLiteral("c.lorixcontact")));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2028")});
    EXPECT_EQ(dialog.last->parameters.at(QStringLiteral("FILE")),
              QStringLiteral("E:/ZORIVAN/Contacts/lorixcontacts.txt"));
    EXPECT_FALSE(succeeded());
    EXPECT_TRUE(QFileInfo(deviceFile + QStringLiteral("/inside")).isDir());

    if (geteuid() == 0)
        return; // permissions do not stop the administrator
    QDir(deviceFile).removeRecursively();
    writeDriveFile(deviceFile, "[PluginVersion=1.0.0]\nOLD");
    QFile::setPermissions(deviceFile, QFileDevice::WriteOwner);
    dialog.shown.clear();
    run(source(QStringLiteral("c.lorixcontact")));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2028")});
    QFile::setPermissions(deviceFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(deviceFile), QByteArray("[PluginVersion=1.0.0]\nOLD"));
}

// Route and contact files come from outside, and what is there under their names need not be a file of
// their kind: a FIFO is refused without being opened (the window would wait for a writer), as a file that
// cannot be read, and a file larger than any route or contacts file is refused before it is read, as one
// too large, with the limit of its kind. What the device holds stays as it was; files at the limits are
// transferred whole.
TEST_F(Web2PndActionTest, WhatIsNoRegularFileWithinItsLimitIsRefusedUnreadAndTheDeviceKeepsItsFiles) {
    devices.device.softwareStorageFree = QStringLiteral("10000000000"); // room even for the largest
    const QString routes = internal(QStringLiteral("ZORIVAN/Routes"));
    const QString contacts = internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"));
    const QByteArray oldContacts("[PluginVersion=1.0.0]\nOLD");
    const qint64 routeLimit = qint64(16) << 20;
    const qint64 contactLimit = qint64(8) << 20;
    const auto sparse = [](qint64 size) {
        return [size](const QString& path) { return QFile::resize(path, size); };
    };
    const struct {
        const char* what;
        const char* name;
        bool fifo;
        std::function<bool(const QString&)> size; // grows the written file
        bool taken;
        const char* limitMegabytes; // of one refused as too large
    } rows[] = {
        {"a route that is a FIFO", "f.lorixroute", true, nullptr, false, nullptr},
        {"a route one byte over its limit", "r.lorixroute", false, sparse(routeLimit + 1), false, "16"},
        {"a route of 3 GiB", "r.lorixroute", false, sparse(qint64(3) << 30), false, "16"},
        {"a route at its limit", "r.lorixroute", false, sparse(routeLimit), true, nullptr},
        {"a contacts file that is a FIFO", "f.lorixcontact", true, nullptr, false, nullptr},
        {"a contacts file one byte over its limit", "c.lorixcontact", false, sparse(contactLimit + 1), false,
         "8"},
        {"a contacts file of 3 GiB", "c.lorixcontact", false, sparse(qint64(3) << 30), false, "8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(routes).removeRecursively();
        writeDriveFile(contacts, oldContacts);
        const QString path = source(QLatin1String(row.name));
        QFile::remove(path);
        std::unique_ptr<ScratchFifo> fifo;
        if (row.fifo) {
            fifo.reset(new ScratchFifo(path, "NEW\n"));
            ASSERT_TRUE(fifo->ok());
        } else {
            writeDriveFile(path, "NEW\n");
            ASSERT_TRUE(row.size(path));
        }
        dialog.shown.clear();
        success.hide();
        EXPECT_EQ(run(path), QStringLiteral("none"));
        EXPECT_EQ(succeeded(), row.taken);
        EXPECT_EQ(readAll(contacts), oldContacts);
        if (row.taken) {
            EXPECT_EQ(dialog.shown, QStringList());
            EXPECT_EQ(QFileInfo(routes + QLatin1Char('/') + QLatin1String(row.name)).size(), routeLimit);
            EXPECT_EQ(readAll(routes + QLatin1Char('/') + QLatin1String(row.name)).left(4),
                      QByteArray("NEW\n"));
            continue;
        }
        EXPECT_EQ(dialog.shown,
                  QStringList{row.limitMegabytes ? QStringLiteral("CG2048") : QStringLiteral("CB1218")});
        ErrorParameters expected{{QStringLiteral("FILE"), path}};
        if (row.limitMegabytes) {
            expected[QStringLiteral("PATH_SIZE")] = QLatin1String(row.limitMegabytes);
            expected[QStringLiteral("UNIT")] = QStringLiteral("MB");
        }
        EXPECT_EQ(dialog.last->parameters, expected);
        EXPECT_FALSE(QFileInfo::exists(routes));
        if (fifo) {
            EXPECT_FALSE(fifo->opened());
        }
    }

    // A contacts file at its limit is merged: blank lines fill it up to the last byte.
    QByteArray atLimit("L9\n");
    atLimit.append(QByteArray(contactLimit - atLimit.size(), '\n'));
    writeDriveFile(source(QStringLiteral("c.lorixcontact")), atLimit);
    dialog.shown.clear();
    success.hide();
    run(source(QStringLiteral("c.lorixcontact")));
    EXPECT_EQ(dialog.shown, QStringList());
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(readAll(contacts), oldContacts + "\nL9");
}

// The device's own contacts file is whatever the device holds under its name: a FIFO is neither waited
// for nor opened, a link is not followed, each a contacts file that cannot be read (CG2028); a file larger
// than any contacts file is not read, and is named as too large (CB1286). Nothing is written anywhere. One
// at its limit takes the new lines.
TEST_F(Web2PndActionTest, TheDevicesContactsFileIsAddedToOnlyWhenItIsAFileOfTheDeviceWithinItsLimit) {
    devices.device.softwareStorageFree = QStringLiteral("10000000000");
    const QString contacts = internal(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"));
    const QString outside = tree.path(QStringLiteral("home/.bashrc"));
    writeDriveFile(outside, "user's own");
    writeDriveFile(source(QStringLiteral("c.lorixcontact")), "NEW");
    const qint64 limit = qint64(16) << 20;
    std::unique_ptr<ScratchFifo> fifo;
    const auto sparse = [&](qint64 size) {
        return [&contacts, size] {
            writeDriveFile(contacts, "[PluginVersion=1.0.0]\nOLD");
            QFile::resize(contacts, size);
        };
    };
    const struct {
        const char* what;
        std::function<void()> make;
        bool taken;
        const char* refusal;
    } rows[] = {
        {"a FIFO", [&] { fifo.reset(new ScratchFifo(contacts, "[PluginVersion=1.0.0]\nOLD")); }, false,
         "CG2028"},
        {"a sparse file of 3 GiB", sparse(qint64(3) << 30), false, "CB1286"},
        {"one byte over its limit", sparse(limit + 1), false, "CB1286"},
        {"a link to a file outside the device",
         [&] { ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(contacts).constData()); },
         false, "CG2028"},
        {"at its limit", sparse(limit), true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(internal(QStringLiteral("ZORIVAN/Contacts"))).removeRecursively();
        QDir().mkpath(internal(QStringLiteral("ZORIVAN/Contacts")));
        row.make();
        const qint64 before = QFileInfo(contacts).size();
        dialog.shown.clear();
        success.hide();
        EXPECT_EQ(run(source(QStringLiteral("c.lorixcontact"))), QStringLiteral("none"));
        EXPECT_EQ(succeeded(), row.taken);
        EXPECT_EQ(readAll(outside), QByteArray("user's own"));
        if (row.taken) {
            EXPECT_EQ(dialog.shown, QStringList());
            EXPECT_EQ(QFileInfo(contacts).size(), before + 4);
            continue;
        }
        EXPECT_EQ(dialog.shown, QStringList{QLatin1String(row.refusal)});
        EXPECT_EQ(dialog.last->parameters.at(QStringLiteral("FILE")),
                  QStringLiteral("E:/ZORIVAN/Contacts/lorixcontacts.txt"));
        EXPECT_EQ(QFileInfo(contacts).size(), before);
    }
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->opened());
}

// The contact lines go into the very file that was checked and read, in the device's own folder: a link
// to the user's own file put in its place, or in the place of its folder, once it was checked (as
// another user who can write the device's folder would), gets nothing.
TEST_F(Web2PndActionTest, ContactLinesGoIntoTheCheckedFileWhateverTakesItsNameMeanwhile) {
    const QString folder = internal(QStringLiteral("ZORIVAN/Contacts"));
    const QString contacts = folder + QStringLiteral("/lorixcontacts.txt");
    const QString outside = tree.path(QStringLiteral("home/elsewhere"));
    writeDriveFile(outside + QStringLiteral("/lorixcontacts.txt"), "user's own");
    writeDriveFile(source(QStringLiteral("c.lorixcontact")), "L1\nL2");
    const auto link = [](const QString& target, const QString& at) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    };
    const struct {
        const char* what;
        std::function<void()> swap;
        QString checkedFileAfter;
    } rows[] = {
        {"the file, for a link to the user's own",
         [&] {
             QFile::rename(contacts, contacts + QStringLiteral(".old"));
             link(outside + QStringLiteral("/lorixcontacts.txt"), contacts);
         },
         contacts + QStringLiteral(".old")},
        {"its folder, for a link to the user's own",
         [&] {
             QDir().rename(folder, folder + QStringLiteral(".old"));
             link(outside, folder);
         },
         folder + QStringLiteral(".old/lorixcontacts.txt")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QDir(folder + QStringLiteral(".old")).removeRecursively();
        writeDriveFile(contacts, "[PluginVersion=1.0.0]\nL1");
        OutsideFile::setCheckedHook([&](const QByteArray& name) {
            if (name.endsWith("lorixcontacts.txt"))
                row.swap();
        });
        dialog.shown.clear();
        success.hide();
        run(source(QStringLiteral("c.lorixcontact")));
        OutsideFile::setCheckedHook(nullptr);
        EXPECT_EQ(dialog.shown, QStringList());
        EXPECT_TRUE(succeeded());
        EXPECT_EQ(readAll(outside + QStringLiteral("/lorixcontacts.txt")), QByteArray("user's own"));
        EXPECT_EQ(readAll(row.checkedFileAfter), QByteArray("[PluginVersion=1.0.0]\nL1\nL2"));
    }
}

// A route is written into the device's own routes folder: one swapped for a link out while the route is
// opened fails as a folder that cannot be written (CG2027), and nothing lands outside.
TEST_F(Web2PndActionTest, ARouteNeverLandsOutsideTheDeviceWhenItsFolderIsSwappedForALink) {
    const QString routes = internal(QStringLiteral("ZORIVAN/Routes"));
    const QString outside = tree.path(QStringLiteral("home/elsewhere"));
    QDir().mkpath(outside);
    QDir().mkpath(routes);
    writeDriveFile(source(QStringLiteral("r.lorixroute")), "route");
    OutsideFile::setCheckedHook([&](const QByteArray& name) {
        if (!name.endsWith("r.lorixroute"))
            return;
        QDir().rename(routes, routes + QStringLiteral(".old"));
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(routes).constData());
    });
    run(source(QStringLiteral("r.lorixroute")));
    OutsideFile::setCheckedHook(nullptr);
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2027")});
    EXPECT_FALSE(succeeded());
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
} // namespace ZorivanLorix
