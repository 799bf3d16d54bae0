// The backup controller with its peers doubled and the answer in a real shared-memory segment: which
// backups the overview lists for which device, the create and update roads (also from the download
// flow), restore and delete with their events and messages, the reconnection check before a retry,
// and the reading rules of the backup list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <string>
#include <unistd.h>

#include "gui/backend/BackendAnswerCopy.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/backup/BackupInfo.h"
#include "gui/controllers/backup/BackupRestoreController.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IsolatedText.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupComponentView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Builds one backup element for an answer. An id given as "" leaves its element out altogether,
// which is how a backup without ids is made. The creation date is fixed, and the row texts
// expected further down repeat it. Values go in unescaped, so a name with & or < would break the
// document.
QString backupXml(const char* name, const char* brand, const char* platform, const char* hardwareID,
                  const char* deviceUID) {
    QString xml = QStringLiteral("<backup><name>%1</name><brand>%2</brand><platform>%3</platform>"
                                 "<creationdate>2026-12-01</creationdate>")
                      .arg(QString::fromUtf8(name), QString::fromUtf8(brand), QString::fromUtf8(platform));
    // Reads the first character to tell an empty id, so the pointer must not be null; "" is the
    // way to say that there is none.
    if (*hardwareID)
        xml += QStringLiteral("<hardwareID>%1</hardwareID>").arg(QString::fromUtf8(hardwareID));
    if (*deviceUID)
        xml += QStringLiteral("<deviceUID>%1</deviceUID>").arg(QString::fromUtf8(deviceUID));
    return xml + QStringLiteral("</backup>");
}

// The connected device most tests start from: type ZORIVAN/P5 with both ids. Drive letter, serial
// number and backup registration name stay at their defaults here; tests of a retry or of the
// proposed name fill them in themselves.
GETINFORESPONSEFORDRIVE_T navigator() {
    GETINFORESPONSEFORDRIVE_T device;
    device.software.brand = QStringLiteral("ZORIVAN");
    device.software.platform = QStringLiteral("P5");
    device.software.version = QStringLiteral("7.6.0");
    device.software.hardwareID = QStringLiteral("HW-1");
    device.software.deviceUID = QStringLiteral("UID-1");
    return device;
}

// The matching rule, one case per line. Position in the list decides before the kind of match: in
// "the first of two" entry b matches by type at index 1 and entry c by both ids at index 2, and
// the result is 1. A single equal id is not enough, and it also rules out the match by type.
TEST(BackupListTest, TheDeviceBackupIsTheFirstThatMatchesByBothIdsOrByTypeWhenItHasNone) {
    const struct {
        const char* what;
        QStringList backups; // name|brand|platform|hardwareID|deviceUID
        // Index into the list the case builds, or -1 when no entry may be taken for the device.
        int found;
    } cases[] = {
        {"both ids equal", {"a|X|Y|HW-1|UID-1"}, 0},
        {"type only, no ids", {"a|ZORIVAN|P5||"}, 0},
        {"type of another platform", {"a|ZORIVAN|P6||"}, -1},
        {"one id only, equal", {"a|ZORIVAN|P5|HW-1|"}, -1},
        {"other device", {"a|ZORIVAN|P5|HW-2|UID-2"}, -1},
        {"the first of two", {"a|ZORIVAN|P6||", "b|ZORIVAN|P5||", "c|X|Y|HW-1|UID-1"}, 1},
        {"case counts", {"a|zorivan|P5||"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<BackupInfo> list;
        for (const QString& line : c.backups) {
            // The split keeps empty parts, so "a|ZORIVAN|P5||" gives five fields with the last two
            // empty. Every case line needs its four bars, or the indexes below run past the end.
            const QStringList f = line.split(QLatin1Char('|'));
            BackupInfo info;
            info.name = f[0];
            info.brand = f[1];
            info.platform = f[2];
            info.hardwareID = f[3];
            info.deviceUID = f[4];
            list.append(info);
        }
        EXPECT_EQ(findDeviceBackup(list, navigator()), c.found);
    }
}

// Checks the order and the fields of a good answer, then the difference between an answer that
// lists nothing (true, with an empty list) and one that cannot be taken (false).
TEST(BackupListTest, TheAnswerIsReadInOrderAndAnythingButABackupFirstListsNothing) {
    QVector<BackupInfo> list;
    ASSERT_TRUE(readBackupListDocument(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LorixCLI>%1%2</LorixCLI>")
            .arg(backupXml("one", "ZORIVAN", "P5", "", ""), backupXml("two", "Z", "Q", "h", "u"))
            .toUtf8(),
        QStringLiteral("LorixCLI"), list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].name, QStringLiteral("two"));
    EXPECT_EQ(list[1].deviceUID, QStringLiteral("u"));
    EXPECT_EQ(list[0].creationdate, QStringLiteral("2026-12-01"));

    // The list still holds the two entries read above, so its being empty afterwards also shows
    // that the reader clears what it was given. The backup behind the stat element does not count,
    // because the root's first child has already decided.
    EXPECT_TRUE(readBackupListDocument("<LorixCLI><stat>1</stat><backup><name>x</name></backup></LorixCLI>",
                                       QStringLiteral("LorixCLI"), list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(readBackupListDocument("<LorixCLI/>", QStringLiteral("LorixCLI"), list));
    EXPECT_TRUE(list.isEmpty());
    // A well-formed document under another root is refused just like one that is cut short; the
    // caller sees false in both cases.
    EXPECT_FALSE(readBackupListDocument("<Other><backup/></Other>", QStringLiteral("LorixCLI"), list));
    EXPECT_FALSE(readBackupListDocument("<LorixCLI><backup>", QStringLiteral("LorixCLI"), list));
}

// The list as a tree reader takes it (how the answer was read before it was read in one pass): the
// root's first child decides, then every node after it is an entry.
bool treeReadBackupList(const QByteArray& text, const QString& rootName, QVector<BackupInfo>& out) {
    // Cleared before anything can fail, so a refused document leaves an empty list and never the
    // entries of an earlier call.
    out.clear();
    QDomDocument document;
    // Namespace processing is off, so a prefixed root keeps its prefix in the tag name:
    // "x:LorixCLI" differs from "LorixCLI" and is refused below. Text made of white space alone is
    // dropped by the parser, so indentation does not become the first child.
    if (!document.setContent(text, false))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != rootName)
        return false;
    QDomNode node = root.firstChild();
    // An empty root has a null first child, which is no element, so it ends here too: the document
    // was read and lists nothing.
    if (!node.isElement() || node.toElement().tagName() != QLatin1String("backup"))
        return true;
    // Comments, processing instructions and text after the first backup are walked as well. They
    // turn into a null element whose fields are all empty, so each still adds an entry. In the
    // case "nodes after the first backup are entries" this gives six: two full backups, three
    // empty ones and the stat with the name "s".
    for (; !node.isNull(); node = node.nextSibling()) {
        const QDomElement backup = node.toElement();
        // Takes the first direct child with the tag, so a repeated field keeps its first value and
        // a name nested deeper is not found. The text of nested markup is joined: "a<b>c</b>d"
        // gives "acd".
        const auto field = [&backup](const char* tag) {
            return backup.firstChildElement(QString::fromLatin1(tag)).text();
        };
        // Filled by position, so this order has to follow the order of the fields in BackupInfo. A
        // swap between two strings would compile without a word.
        out.append({field("name"), field("brand"), field("platform"), field("version"), field("creationdate"),
                    field("size"), field("hardwareID"), field("deviceUID"), field("personalBackup"),
                    field("converted")});
    }
    return true;
}

// Puts the verdict and the entries into one string, so a single comparison covers the return
// value, the number of entries, their order and all ten fields. An entry with nothing in it still
// gives a line of nine bars and is not lost.
QString described(bool read, const QVector<BackupInfo>& list) {
    QStringList lines{read ? QStringLiteral("read") : QStringLiteral("refused")};
    for (const BackupInfo& b : list)
        lines << QStringList{b.name, b.brand,      b.platform,  b.version,        b.creationdate,
                             b.size, b.hardwareID, b.deviceUID, b.personalBackup, b.converted}
                     .join(u'|');
    return lines.join(u'\n');
}

// Holds readBackupListDocument against the tree reader above on the same bytes. Where a document
// is over a limit the two may differ, and there only the refusal is checked. A new rule for
// reading the list needs its change in both readers and a case here.
TEST(BackupListTest, TheOnePassReaderTakesEveryAnswerAsTheTreeReaderDid) {
    const QByteArray full =
        "<backup><name>full</name><brand>ZORIVAN</brand><platform>P5</platform><version>7.6</version>"
        "<creationdate>2026-12-01</creationdate><size>192</size><hardwareID>HW</hardwareID>"
        "<deviceUID>UID</deviceUID><personalBackup>false</personalBackup><converted>true</converted></"
        "backup>";
    const QByteArray many = full.repeated(2000);
    // Eighty levels by themselves, with the levels of the place they are put in on top: inside a
    // field they stand below root, backup and name, which makes 83.
    const QByteArray deep = QByteArray("<a>").repeated(80) + QByteArray("</a>").repeated(80);
    // Sixty-five different names, a0 to a64. Repeated names would make the document malformed, and
    // it would then be refused for another reason than the number of attributes.
    QByteArray attributes;
    for (int i = 0; i < 65; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    const struct {
        const char* what;
        QByteArray text;
        // Set for documents the reader must refuse for their size or shape. Cases that leave it
        // out get false and are compared with the tree reader.
        bool overLimit = false;
    } answers[] = {
        {"as the back end prints it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>\n    " + full +
                                          "\n    <backup>\n        <name>two</name>\n        "
                                          "<brand>Z</brand>\n    </backup>\n</LorixCLI>\n"},
        {"the first of a repeated field, markup and entities in a field",
         "<LorixCLI><backup><name>a<b>c</b>d</name><name>x</name><brand>A &amp; B</brand>"
         "<platform><![CDATA[<P5>]]></platform><version>  </version><size> 1 </size></backup></LorixCLI>"},
        {"fields below the field level do not count",
         "<LorixCLI><backup><extra><name>deep</name></extra><brand>B</brand></backup></LorixCLI>"},
        {"a comment first lists nothing", "<LorixCLI><!-- c -->" + full + "</LorixCLI>"},
        {"a status first lists nothing", "<LorixCLI><stat>1</stat>" + full + "</LorixCLI>"},
        {"text first lists nothing", "<LorixCLI>x" + full + "</LorixCLI>"},
        {"nodes after the first backup are entries",
         "<LorixCLI>" + full + "<!-- c --><?pi x?>text<stat><name>s</name></stat>" + full + "</LorixCLI>"},
        {"an empty root", "<LorixCLI/>"},
        {"an empty root with white space", "<LorixCLI>\n  \n</LorixCLI>"},
        {"another root", "<Other>" + full + "</Other>"},
        {"a prefixed root", "<x:LorixCLI xmlns:x=\"urn:x\">" + full + "</x:LorixCLI>"},
        {"cut short", "<LorixCLI>" + full + "<backup><name>"},
        {"a second root", "<LorixCLI>" + full + "</LorixCLI><LorixCLI/>"},
        {"no document", ""},
        {"nested past the limit", "<LorixCLI>" + full + deep + "</LorixCLI>", true},
        {"a long list", "<LorixCLI>" + many + "<stat>0</stat></LorixCLI>"},
        {"a long list cut short", "<LorixCLI>" + many},
        {"a long list nested past the limit at its end", "<LorixCLI>" + many + deep + "</LorixCLI>", true},
        {"nested past the limit within a field",
         "<LorixCLI><backup><name>" + deep + "</name></backup></LorixCLI>", true},
        {"an element of too many attributes", "<LorixCLI>" + full + "<backup" + attributes + "/></LorixCLI>",
         true},
        {"references to its own entity that would grow it past the size limit",
         "<!DOCTYPE LorixCLI [<!ENTITY e \"x\">]><LorixCLI><backup><name>" +
             QByteArray("&e;").repeated(3000) + "</name></backup></LorixCLI>",
         true},
    };
    for (const auto& c : answers) {
        SCOPED_TRACE(c.what);
        QVector<BackupInfo> streamed;
        QVector<BackupInfo> tree;
        const bool read = readBackupListDocument(c.text, QStringLiteral("LorixCLI"), streamed);
        const bool treeRead = treeReadBackupList(c.text, QStringLiteral("LorixCLI"), tree);
        if (c.overLimit) {
            // Only the size and nesting check refuses it; the tree reader alone would have built it.
            EXPECT_FALSE(read);
            // In the long list that is nested too deep only at its end, 2000 good backups come
            // before the offending part. None of them may be left in the list once the document is
            // refused.
            EXPECT_TRUE(streamed.isEmpty());
            continue;
        }
        // Compared as std::string so that a mismatch is printed as readable text by the test
        // library.
        EXPECT_EQ(described(read, streamed).toStdString(), described(treeRead, tree).toStdString());
    }
}

// The name is "Backup_", then the registration name or, when that is empty, the platform, then
// "_full". The same device gives "Backup_P5_full" at first and "Backup_Five_full" once the
// server's name is set.
TEST(BackupListTest, TheProposedNameTakesTheServersBackupNameElseThePlatform) {
    GETINFORESPONSEFORDRIVE_T device = navigator();
    EXPECT_EQ(proposedBackupName(device), QStringLiteral("Backup_P5_full"));
    device.backupRegistrationName = QStringLiteral("Five");
    EXPECT_EQ(proposedBackupName(device), QStringLiteral("Backup_Five_full"));
}

// Runs the real controller on real views; commands, progress, device, queries and error dialog are
// doubles. A test starts an operation through requestBackups() or a view's signal, puts the answer
// into the segment where one is read, ends the run with progress.finish(), and then turns the
// event loop so that the list is read or the report is answered.
class BackupRestoreControllerTest : public ::testing::Test {
protected:
    // The process id in the segment name keeps test processes running side by side out of each
    // other's answers. The initialisers run in the order the members are declared, and that order
    // matters: the work area comes before its views, and createView before the overview that takes
    // it.
    BackupRestoreControllerTest()
        : segment(QStringLiteral("lorix-backup-test-%1").arg(getpid())),
          createView(new CreateBackupView(&workArea)), deleteQuestion(&workArea), restoreQuestion(&workArea),
          updateQuestion(&workArea), overview(new BackupManagerView(&workArea, createView, &deleteQuestion,
                                                                    &restoreQuestion, &updateQuestion)),
          message(&workArea), controller(&workArea, overview, createView) {
        // The flags are shared by the whole process. They are cleared here and again in the
        // destructor, so a test that stops at a failed assertion with a flag set does not change
        // the next one.
        FeatureFlags::set(false, false, false, false);
        // Has to equal the root element that answer() writes, otherwise every list would be
        // refused as a bad answer.
        settings.general.backendBaseName = QStringLiteral("LorixCLI");
        devices.device = navigator();
        devices.registration.id = QStringLiteral("REG-7");
        controller.init(&deleteQuestion, &restoreQuestion, &updateQuestion, &wait, &message,
                        {&commands, &progress, &settings, &devices, &queries});
        controller.setHeaderTitleSetter([this](const QString& title) { headers << title; });
        // A child widget counts as visible only while its parents are shown. Without this call
        // every isVisible() check on a page would be false whatever the controller did.
        workArea.show();
        // The pages start hidden, as the work-area reset leaves them.
        for (QWidget* page : std::initializer_list<QWidget*>{createView, &deleteQuestion, &restoreQuestion,
                                                             &updateQuestion, overview, &message})
            page->hide();
    }
    ~BackupRestoreControllerTest() override { FeatureFlags::set(false, false, false, false); }

    // Writes a whole answer document; an empty argument gives an answer that lists no backups. It
    // has to be in the segment before progress.finish() and the turn after it, since that is when
    // the controller reads it.
    void answer(const QString& backups) {
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LorixCLI>") +
                                      backups + QStringLiteral("</LorixCLI>"))
                                         .toStdString());
    }
    // The list read after the back end ended well.
    void list(bool fromDownload, const QString& backups) {
        controller.requestBackups(fromDownload);
        answer(backups);
        progress.finish();
        // The list is read in the turn after the monitor's end; a long one is first copied out of the
        // segment a part per turn.
        QCoreApplication::processEvents();
        // The limit of 1000 turns makes a copy that never ends show up as failed expectations and
        // not as a test that hangs.
        const auto* copy = controller.findChild<BackendAnswerCopy*>();
        for (int turn = 0; turn < 1000 && copy && copy->isCopying(); ++turn)
            QCoreApplication::processEvents();
    }
    // One line per row, with the enabled state of the buttons as 1 or 0, for example "mine restore
    // 1 update 1". An item without a row widget is left out, so this suits short lists only; in a
    // long one just the rows in view have widgets, and rowOf() scrolls to the row first.
    QStringList rows() {
        QStringList result;
        QListWidget* widget = overview->backupList();
        for (int i = 0; i < widget->count(); ++i) {
            QWidget* row = widget->itemWidget(widget->item(i));
            if (auto* backup = qobject_cast<BackupComponentView*>(row)) {
                result
                    << QStringLiteral("%1 restore %2 update %3")
                           .arg(backup->name())
                           .arg(backup->findChild<QPushButton*>(QStringLiteral("restoreButton"))->isEnabled())
                           .arg(backup->findChild<QPushButton*>(QStringLiteral("updateButton"))->isEnabled());
            } else if (auto* create = qobject_cast<CreateBackupComponentView*>(row)) {
                result << QStringLiteral("create ") + create->name();
            }
        }
        return result;
    }
    // The event's reply handled (the server double answers from the event loop).
    bool waitUntilAnswered() {
        // Waits first for a report to start and then for every started one to end; checking only
        // for equal counts would be satisfied at 0 and 0. The counters are not reset here, so a
        // second call in a test counts on its report having started before the call. The 500
        // rounds turn a lost reply into false.
        for (int i = 0;
             i < 500 && (progress.networkStarts == 0 || progress.networkEnds < progress.networkStarts); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return progress.networkStarts > 0 && progress.networkEnds == progress.networkStarts;
    }
    QString successText() {
        return message.findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))->text();
    }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    SharedMemoryChannelOwner segment;
    // Parent of all the pages. It deletes createView and overview, which are made with new. The
    // pages held as members are declared after it, so they are destroyed first and leave its list
    // of children before it goes.
    QWidget workArea;
    CreateBackupView* createView;
    // The three questions share one class and one signal. What an accepted question does depends
    // only on its position in the call of init(), so the order there must be kept.
    DeleteBackupView deleteQuestion;
    DeleteBackupView restoreQuestion;
    DeleteBackupView updateQuestion;
    BackupManagerView* overview;
    GeneralConfirmationView message;
    // Has no parent, so unlike the pages it can be visible without the work area.
    WaitView wait;
    SettingsDouble settings;
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    DeviceManagerDouble devices;
    QueryManagerDouble queries;
    ErrorDialogDouble dialog;
    QStringList headers;
    // Declared last so that it is made after, and destroyed before, the views and doubles it
    // points to.
    BackupRestoreController controller;
};

// Only "mine" may show. "other" has the right type but foreign ids, and "mine too" would match by
// type but stands behind the first match. The controller still keeps all three entries: the choice
// is made for the overview and does not shorten the list that was read.
TEST_F(BackupRestoreControllerTest, TheOverviewShowsOnlyTheConnectedDevicesBackup) {
    list(false, backupXml("other", "ZORIVAN", "P5", "HW-2", "UID-2") +
                    backupXml("mine", "X", "Y", "HW-1", "UID-1") +
                    backupXml("mine too", "ZORIVAN", "P5", "", ""));
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("getBackups")});
    EXPECT_EQ(progress.operations.value(0).first, 2);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("mine restore 1 update 1")});
    EXPECT_TRUE(overview->isVisible());
    EXPECT_EQ(controller.backups().size(), 3);
}

TEST_F(BackupRestoreControllerTest, WithoutADeviceWithSoftwareEveryBackupIsListedForRestoreOnly) {
    // A default device has no brand and no ids, so there is nothing to match against. All backups
    // are then listed in the order of the answer, and no row may be updated.
    devices.device = GETINFORESPONSEFORDRIVE_T();
    list(false, backupXml("a", "ZORIVAN", "P5", "", "") + backupXml("b", "Z", "Q", "h", "u"));
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("a restore 1 update 0"), QStringLiteral("b restore 1 update 0")}));

    QSignalSpy retry(&controller, &BackupRestoreController::retrySelected);
    dialog.answers = {ViewResultRetry};
    // Neither a device nor a backup leaves nothing to show, so a dialog comes up, and its Retry
    // goes out as a signal instead of starting the list again from within the controller.
    list(false, QString());
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("device CG2026")});
    EXPECT_EQ(retry.count(), 1);
}

// The row of a backup as the overview shows it once the row is in view.
QString rowOf(BackupManagerView* overview, int index) {
    QListWidget* list = overview->backupList();
    // Row widgets are made only near the visible part and only when the event loop turns. Without
    // the scroll and the turn, itemWidget() would give null for a row further down.
    list->scrollToItem(list->item(index));
    QCoreApplication::processEvents();
    auto* row = qobject_cast<BackupComponentView*>(list->itemWidget(list->item(index)));
    if (!row)
        return QStringLiteral("no row");
    return QStringLiteral("%1 %2 restore %3 update %4")
        .arg(row->name(), row->findChild<QLabel*>(QStringLiteral("label_date"))->text())
        .arg(row->findChild<QPushButton*>(QStringLiteral("restoreButton"))->isEnabled())
        .arg(row->findChild<QPushButton*>(QStringLiteral("updateButton"))->isEnabled());
}

// Names are padded to four digits and equal the position, b0000, b0001 and so on, so a row's text
// shows where it came from. The entry at deviceBackupAt gets the navigator's ids, and -1 gives
// none to any. The others have its type but foreign ids and never match it.
QString manyBackups(int count, int deviceBackupAt) {
    QString xml;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
        xml += i == deviceBackupAt ? backupXml(name.constData(), "X", "Y", "HW-1", "UID-1")
                                   : backupXml(name.constData(), "ZORIVAN", "P5", "HW-2", "UID-2");
    }
    return xml;
}

TEST_F(BackupRestoreControllerTest, EveryBackupOfALongListIsThereInOrderWithOnlyTheRowsInViewMade) {
    devices.device = GETINFORESPONSEFORDRIVE_T();
    for (int size : {1, 12, 13, 14, 15, 40, 2000}) {
        SCOPED_TRACE(size);
        list(false, manyBackups(size, -1));
        // The rows of the list before go with the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The explicit delivery above is needed for the count of row widgets below:
        // processEvents() called without a running event loop does not carry out deferred
        // deletions, so rows of the previous size would still be counted.
        QListWidget* widget = overview->backupList();
        ASSERT_EQ(widget->count(), size);
        EXPECT_TRUE(overview->isVisible());
        // A row made for every backup would cost the page seconds at a few thousand.
        EXPECT_LE(overview->findChildren<BackupComponentView*>().size(), 20);
        for (int index : {0, size / 2, size - 1}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(
                rowOf(overview, index),
                QStringLiteral("b%1 2026-12-01 restore 1 update 0").arg(index, 4, 10, QLatin1Char('0')));
        }
        // Scrolled through from the top, every row is made in its place.
        if (size > 40)
            continue;
        // Lists of up to 40 are walked row by row. The list of 2000 is checked only at its first,
        // middle and last entry, above.
        widget->scrollToTop();
        QStringList names;
        for (int i = 0; i < size; ++i) {
            widget->scrollToItem(widget->item(i));
            // The rows where the list has scrolled come with the next turn of the event loop.
            QCoreApplication::processEvents();
            auto* row = qobject_cast<BackupComponentView*>(widget->itemWidget(widget->item(i)));
            names << (row ? row->name() : QStringLiteral("no row"));
        }
        EXPECT_EQ(names.first(), QStringLiteral("b0000"));
        EXPECT_EQ(names.last(), QStringLiteral("b%1").arg(size - 1, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(names.count(QStringLiteral("no row")), 0);
        // A row out of reach is let go: what is made stays about one view's worth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_LE(overview->findChildren<BackupComponentView*>().size(), 20);
    }
}

TEST_F(BackupRestoreControllerTest, InALongListTheConnectedDevicesBackupIsTheOneRowWhereverItStands) {
    for (int at : {0, 1000, 1999}) {
        SCOPED_TRACE(at);
        // A second backup of the device after the first is not listed.
        QString backups = manyBackups(2000, at);
        // With the device's backup at 1999 nothing is appended, so that round covers a match on
        // the very last entry. The other rounds have a second match at the end, which must not
        // become a second row.
        if (at < 1999)
            backups += backupXml("later", "X", "Y", "HW-1", "UID-1");
        list(false, backups);
        ASSERT_EQ(overview->backupList()->count(), 1);
        EXPECT_EQ(rowOf(overview, 0),
                  QStringLiteral("b%1 2026-12-01 restore 1 update 1").arg(at, 4, 10, QLatin1Char('0')));
    }
}

// The page left while its long list is still being copied out of the segment: nothing of the list
// comes up later over whatever the user went to.
TEST_F(BackupRestoreControllerTest, APageLeftWhileItsLongListIsCopiedShowsNothingOfIt) {
    devices.device = GETINFORESPONSEFORDRIVE_T();
    // The steps of list() are written out here because that helper turns the loop until the copy
    // is done, and this test has to stop in the middle of it.
    controller.requestBackups(false);
    answer(manyBackups(2000, -1));
    progress.finish();
    const auto* copy = controller.findChild<BackendAnswerCopy*>();
    ASSERT_NE(copy, nullptr);
    for (int turn = 0; turn < 10 && !copy->isCopying(); ++turn)
        QCoreApplication::processEvents();
    // Must hold before the page is left: if the copy were already over, or had not begun, the
    // checks below would say nothing about interrupting it.
    ASSERT_TRUE(copy->isCopying());
    controller.HideViews();
    EXPECT_FALSE(copy->isCopying());
    // Gives any part of the copy still queued plenty of turns to arrive before the page is checked
    // to be empty and hidden, with no error shown.
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(overview->backupList()->count(), 0);
    EXPECT_FALSE(overview->isVisible());
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(BackupRestoreControllerTest, WithoutItsBackupTheDeviceIsOfferedOneNamedAfterTheServersName) {
    DeviceInfoEntry entry;
    entry.infoType = QStringLiteral("BACKUP_REGISTRATION_NAME");
    entry.displayName = QStringLiteral("Navigator 5");
    // Set before the list is asked for, because the name is fetched while the list is handled. The
    // query carries brand and platform joined as "ZORIVAN_P5", and the display name "Navigator 5"
    // becomes "Backup_Navigator 5_full".
    queries.deviceInformation.entries = {entry};
    list(false, backupXml("other", "ZORIVAN", "P5", "HW-2", "UID-2"));
    EXPECT_EQ(queries.deviceInformationClientTypes, QStringList{QStringLiteral("ZORIVAN_P5")});
    EXPECT_EQ(rows(), QStringList{QStringLiteral("create Backup_Navigator 5_full")});

    // Its create button opens the create page with that name.
    overview->viewCreateBackupNewWidget_slot(QStringLiteral("Backup_Navigator 5_full"));
    EXPECT_TRUE(createView->isVisible());
    EXPECT_EQ(createView->getName(), QStringLiteral("Backup_Navigator 5_full"));
}

TEST_F(BackupRestoreControllerTest, FromTheDownloadFlowAnExistingBackupIsOfferedForUpdateElseCreated) {
    list(true, backupXml("mine", "ZORIVAN", "P5", "HW-1", "UID-1"));
    EXPECT_TRUE(updateQuestion.isVisible());
    EXPECT_EQ(updateQuestion.questionText(),
              "1139||Do you really want to update the backup " + isolatedText(QStringLiteral("mine")) + "?");
    EXPECT_FALSE(overview->isVisible());

    // Put away by hand, as nobody answers the question here, so that the second pass starts
    // without it. The empty answer then leads straight to the create page.
    updateQuestion.hide();
    list(true, QString());
    EXPECT_TRUE(createView->isVisible());
    EXPECT_EQ(createView->getName(), QStringLiteral("Backup_P5_full"));
    EXPECT_TRUE(queries.started.isEmpty()); // no name asked from the server on this road

    // A creation from there clears the header title and leaves the welcome page alone.
    QSignalSpy welcome(&controller, &BackupRestoreController::showWelcomeWidget_signal);
    Q_EMIT createView->createBackup(QStringLiteral("Backup_P5_full"));
    EXPECT_EQ(commands.calls.last(), QStringLiteral("makeBackup Backup_P5_full"));
    progress.finish();
    ASSERT_TRUE(waitUntilAnswered());
    EXPECT_EQ(headers, QStringList{QString()});
    EXPECT_EQ(welcome.count(), 0);
    EXPECT_EQ(successText(), QStringLiteral("1142||Create backup completed successfully!"));
}

TEST_F(BackupRestoreControllerTest, AnUpdateReportsItsEventAndAFailedOneIsRetriedWithTheCreationTexts) {
    // One outcome for the first run only. The second run, after the retry, has none set and ends
    // well.
    progress.outcomes = {{7, 1043}};
    dialog.answers = {ViewResultRetry};
    progress.last.executionTime = QStringLiteral("12");
    // The device is not there: the retry asks for the reconnection first.
    devices.device.driveLetter = QStringLiteral("Q:");
    // Stands in for the user accepting the update question, whose signal carries the backup's
    // name.
    Q_EMIT updateQuestion.callBackupOperation_signal(QStringLiteral("mine"));
    ASSERT_EQ(progress.operations.size(), 1);
    EXPECT_EQ(progress.operations[0].first, 10);
    const QString mine = isolatedText(QStringLiteral("mine"));
    EXPECT_TRUE(progress.operations[0].second.startsWith("1401||" + mine + " is being updated."));
    progress.finish();
    ASSERT_TRUE(waitUntilAnswered());
    const QMap<QString, QString> event = queries.events().value(0);
    EXPECT_EQ(event.value(QStringLiteral("eventKey")), QStringLiteral("CREATE_BACKUP"));
    EXPECT_EQ(event.value(QStringLiteral("resultCode")), QStringLiteral("CB1043"));
    EXPECT_EQ(event.value(QStringLiteral("clientType")), QStringLiteral("ZORIVAN_P5"));
    EXPECT_EQ(event.value(QStringLiteral("clientVersion")), QStringLiteral("7.6.0"));
    EXPECT_EQ(event.value(QStringLiteral("hardwareID")), QStringLiteral("HW-1"));
    EXPECT_EQ(event.value(QStringLiteral("registrationID")), QStringLiteral("REG-7"));
    EXPECT_EQ(event.value(QStringLiteral("executionTime")), QStringLiteral("12"));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1043")});
    EXPECT_TRUE(controller.createRetryView()->isVisible());
    // The retry was chosen, yet no second run has started: the drive "Q:" is not there, so the
    // reconnection page shows instead.
    EXPECT_EQ(progress.operations.size(), 1);

    // Plugged in again: a stored serial of 0 is no proof for a creation, the drive's own serial is.
    devices.device.driveLetter = QStringLiteral("E:");
    controller.createBackupRetrySlot();
    EXPECT_EQ(progress.operations.size(), 1);
    devices.device.software.serialNumber = 0x1A2B3C4D;
    controller.createBackupRetrySlot();
    ASSERT_EQ(progress.operations.size(), 2);
    // The first run announced an update with text 1401; the repeat uses the creation text 1402 for
    // the same backup.
    EXPECT_TRUE(progress.operations[1].second.startsWith("1402||" + mine + " is being created."));
    progress.finish();
    ASSERT_TRUE(waitUntilAnswered());
    EXPECT_EQ(successText(), QStringLiteral("1142||Create backup completed successfully!"));
}

TEST_F(BackupRestoreControllerTest, ARestoreSendsItsRecordAndEventAndAcceptsAStoredSerialOfZeroOnRetry) {
    GETINFORESPONSEFORDRIVE_T device;
    devices.device = device; // no brand: the event carries no client type
    devices.device.software.deviceUID = QStringLiteral("UID-9");
    Q_EMIT restoreQuestion.callBackupOperation_signal(QStringLiteral("old"));
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("restoreBackup old")});
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<actionType>RESTORE_BACKUP</actionType>")));
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<backupName>old</backupName>")));
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<confirmedByUser>false</confirmedByUser>")));
    EXPECT_EQ(progress.operations.value(0).first, 9);
    // May be set after the start, since the outcome is taken when the run is finished. The report
    // still carries CB1020 for the aborted restore, although no dialog tells the user about it.
    progress.outcomes = {{8, 1020}};
    progress.finish();
    ASSERT_TRUE(waitUntilAnswered());
    const QMap<QString, QString> event = queries.events().value(0);
    EXPECT_EQ(event.value(QStringLiteral("eventKey")), QStringLiteral("RESTORE_BACKUP"));
    EXPECT_EQ(event.value(QStringLiteral("resultCode")), QStringLiteral("CB1020"));
    EXPECT_FALSE(event.contains(QStringLiteral("clientType")));
    EXPECT_FALSE(event.contains(QStringLiteral("clientVersion")));
    EXPECT_EQ(event.value(QStringLiteral("deviceUID")), QStringLiteral("UID-9"));
    EXPECT_TRUE(dialog.shown.isEmpty()); // an abort shows nothing

    // A restore retry: not before the drive is back, then also with a stored serial of 0.
    controller.restoreBackupRetrySlot();
    EXPECT_EQ(commands.calls.size(), 1);
    EXPECT_TRUE(controller.restoreRetryView()->isVisible());
    // The stored serial number is still 0 here. A restore goes ahead with it as soon as the drive
    // is back, whereas the creation in the test above stays blocked until the serial matches.
    devices.device.driveLetter = QStringLiteral("E:");
    controller.restoreBackupRetrySlot();
    EXPECT_EQ(commands.calls.size(), 2);
}

TEST_F(BackupRestoreControllerTest, AnOutcomeWhoseReportCannotGoOutStillEndsTheWaitAndIsShown) {
    devices.device.software.serialNumber = 0x1A2B3C4D;
    const struct {
        const char* name;
        DeleteBackupView* question;
        int failure;
    } cases[] = {{"a backup that failed", &updateQuestion, 1043},
                 {"a restore that failed", &restoreQuestion, 1103}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.shown.clear();
        dialog.answers = {ViewResultCancel};
        progress.outcomes = {{7, c.failure}};
        Q_EMIT c.question->callBackupOperation_signal(QStringLiteral("mine"));
        // Another query runs: the report is refused.
        queries.refuse = true;
        progress.finish();
        ASSERT_TRUE(waitUntilAnswered()) << "the wait for the report never ended";
        queries.refuse = false;
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB%1").arg(c.failure)});
    }
}

TEST_F(BackupRestoreControllerTest, ADeleteEndsOnTheWelcomePageWithItsMessageAndIsRetriedAtOnce) {
    QSignalSpy welcome(&controller, &BackupRestoreController::showWelcomeWidget_signal);
    progress.outcomes = {{7, 1050}};
    dialog.answers = {ViewResultRetry};
    Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("mine"));
    progress.finish();
    // Checked right after finish(), with no turn of the loop between: the second deletion starts
    // within the end of the first, without a reconnection check and without waiting for a report.
    EXPECT_EQ(commands.calls,
              (QStringList{QStringLiteral("deleteBackup mine"), QStringLiteral("deleteBackup mine")}));
    progress.finish();
    EXPECT_EQ(welcome.count(), 2);
    EXPECT_EQ(successText(), QStringLiteral("1144||Delete backup completed successfully!"));
}

// A close of the program asked for while it was busy is kept for the busy state's end, and the backups hold
// their next back-end run until the close's question is answered: the list of a page opened as the device
// read ended, the repeat of a failed update, restore or deletion the user retries (its report goes out: the
// failure was real). Cancel, and the run starts as without a close; OK, and none does (the list's wait box
// goes).
TEST_F(BackupRestoreControllerTest, ACloseKeptWhileBusyHoldsTheNextBackEndRunUntilItIsAnswered) {
    WorkAreaDouble work;
    KeptClose kept(&workArea, work, {&commands, &progress, &settings, &devices});
    devices.device.driveLetter = QStringLiteral("E:");
    devices.device.software.serialNumber = 0x1A2B3C4D;
    // Makes the program look busy just for the moment of the request, so the close is kept and not
    // asked about at once. Its question then comes up when the controller wants to start its next
    // run.
    const auto keepAClose = [&] {
        progress.networkRunning = true;
        kept.exit.requestExit();
        progress.networkRunning = false;
    };
    for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
        SCOPED_TRACE(closeAnswerName(reply));
        commands.calls.clear();
        kept.answer = reply;
        keepAClose();
        controller.requestBackups(false);
        EXPECT_EQ(commands.calls,
                  reply == CloseAnswer::Ok ? QStringList() : QStringList{QStringLiteral("getBackups")});
        EXPECT_EQ(wait.isVisible(), reply != CloseAnswer::Ok);
        if (reply == CloseAnswer::Cancel) {
            // The list that went on ends as ever.
            answer(QString());
            progress.finish();
            QCoreApplication::processEvents();
        }
        kept.forget();
    }

    const struct {
        const char* name;
        DeleteBackupView* question;
        const char* run;
        // Reports expected for the failed run. A deletion sends none, so its rounds skip the wait
        // for a reply.
        int events;
    } rows[] = {
        {"an update", &updateQuestion, "makeBackup mine", 1},
        {"a restore", &restoreQuestion, "restoreBackup mine", 1},
        {"a deletion", &deleteQuestion, "deleteBackup mine", 0},
    };
    for (const auto& row : rows) {
        for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
            SCOPED_TRACE(std::string(row.name) + ", " + closeAnswerName(reply));
            commands.calls.clear();
            // Emptied in each round because the number of events is compared with that round's
            // single report.
            queries.started.clear();
            dialog.shown.clear();
            dialog.answers = {ViewResultRetry};
            progress.outcomes = {{7, 1043}};
            kept.answer = reply;
            Q_EMIT row.question->callBackupOperation_signal(QStringLiteral("mine"));
            // Asked for between the start and the end of the run, so the close is kept. finish()
            // then brings the failure, the user's Retry and the close's question, in which Cancel
            // allows the second run and OK leaves the calls at one.
            kept.exit.requestExit();
            progress.finish();
            if (row.events) {
                ASSERT_TRUE(waitUntilAnswered());
            }
            EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1043")});
            const QStringList once{QLatin1String(row.run)};
            EXPECT_EQ(commands.calls, reply == CloseAnswer::Ok ? once : once + once);
            EXPECT_EQ(queries.events().size(), row.events);
            kept.forget();
        }
    }
}

TEST_F(BackupRestoreControllerTest, ARefusedStartADisabledFeatureAndABadAnswerEndQuietlyOrWithCB1028) {
    // A start that is refused must not register an operation with the progress monitor, which
    // would otherwise wait for an end that never comes.
    commands.refuse = true;
    controller.requestBackups(false);
    EXPECT_TRUE(progress.operations.isEmpty());
    commands.refuse = false;

    // With this flag set the request leads to the welcome page and no run is started.
    FeatureFlags::set(false, true, false, false);
    QSignalSpy welcome(&controller, &BackupRestoreController::showWelcomeWidget_signal);
    controller.requestBackups(false);
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_TRUE(progress.operations.isEmpty());
    FeatureFlags::set(false, false, false, false);

    controller.requestBackups(false);
    // Written directly because answer() puts its text under the expected root. Here the root
    // differs from the configured base name, so the reader refuses the document and the user sees
    // CB1028.
    sharedMemoryChannel()->open();
    sharedMemoryChannel()->write("<Other/>");
    progress.finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1028")});
    EXPECT_FALSE(overview->isVisible());
}

} // namespace
} // namespace ZorivanLorix
