// The track controller with its peers doubled: the list read from the back end's answer, the copy of
// a .kml file to the device with its overwrite question, the copy of a track to the PC with its own
// question and message, the deletion, and what follows a failure or a device that went away.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/kml/KmlOperationsController.h"
#include "gui/core/IsolatedText.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/kml/KmlComponentView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/KeptCloseRuns.h"
#include "tests/support/gui/QuietProgressViews.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

class KmlOperationsControllerTest : public ::testing::Test {
protected:
    KmlOperationsControllerTest()
        : segment(QStringLiteral("lorix-kml-test-%1").arg(getpid())), deleteQuestion(&workArea),
          question(&workArea), message(&workArea),
          view(new KmlManagerView(&workArea, &deleteQuestion, &wait)), controller(work) {
        settings.general.pathSeparator = QStringLiteral("/");
        controller.init(view, &message, &question, {&commands, &progress, &settings});
        workArea.show();
        for (QWidget* page : std::initializer_list<QWidget*>{&deleteQuestion, &question, &message, view})
            page->hide();
    }

    void answer(const QString& document) {
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write(document.toStdString());
    }
    // The list read after the back end ended well with this answer.
    void list(const QString& document) {
        controller.requestKmlFiles();
        answer(document);
        progress.finish();
    }
    QStringList rows() {
        QStringList result;
        QListWidget* tracks = view->trackList();
        for (int i = 0; i < tracks->count(); ++i) {
            auto* row = qobject_cast<KmlComponentView*>(tracks->itemWidget(tracks->item(i)));
            result << row->name() + QLatin1Char('|') +
                          row->findChild<QLabel*>(QStringLiteral("label_date"))->text();
        }
        return result;
    }
    KmlComponentView* row(int index) {
        return qobject_cast<KmlComponentView*>(view->trackList()->itemWidget(view->trackList()->item(index)));
    }
    void click(QWidget* parent, const char* name) {
        parent->findChild<QPushButton*>(QLatin1String(name))->click();
    }

    SettingsTestTree tree;
    SharedMemoryChannelOwner segment;
    QWidget workArea;
    QuietWaitView wait;
    DeleteBackupView deleteQuestion;
    DeleteBackupView question;
    GeneralConfirmationView message;
    KmlManagerView* view;
    SettingsDouble settings;
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    ErrorDialogDouble dialog;
    RegisteredFileChooser chooser;
    WorkAreaDouble work;
    KmlOperationsController controller;
};

TEST_F(KmlOperationsControllerTest, TheListShowsTheTracksOfTheAnswer) {
    list(QStringLiteral(
        "<KmlResponse><kmlFile creationDate=\"2026-12-01\">a.kml</kmlFile>"
        "<kmlFile>b &amp; c.kml</kmlFile><kmlFile creationDate=\"x\">a.kml</kmlFile></KmlResponse>"));
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("getKmlFiles")});
    EXPECT_EQ(progress.operations.value(0).first, 14);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.kml|2026-12-01"), QStringLiteral("b & c.kml|"),
                                   QStringLiteral("a.kml|x")}));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(row(1)->findChild<QPushButton*>(QStringLiteral("deleteButton"))->accessibleName(),
              QStringLiteral("Delete b & c.kml"));

    // An answer of another kind leaves the list as it was; an empty one empties it.
    list(QStringLiteral("<LorixCLI><stat>0</stat></LorixCLI>"));
    EXPECT_EQ(rows().size(), 3);
    list(QStringLiteral("<KmlResponse/>"));
    EXPECT_EQ(rows(), QStringList());
    EXPECT_TRUE(view->isVisible());

    // A failed reading asks the user; Retry reads again.
    view->hide();
    commands.calls.clear();
    dialog.answers = {ViewResultRetry};
    progress.outcomes = {{-1, 1234}};
    controller.requestKmlFiles();
    progress.finish();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1234")});
    EXPECT_EQ(commands.calls, (QStringList{QStringLiteral("getKmlFiles"), QStringLiteral("getKmlFiles")}));
    EXPECT_FALSE(view->isVisible());
}

TEST_F(KmlOperationsControllerTest, ATracksNameAndDateAreCutToTheirCapsWhereTheListIsRead) {
    // The longest name a device's file system holds stays whole (the back end gets it back); a name
    // and a date no device writes are cut.
    const QString longest = QString(251, QLatin1Char('t')) + QStringLiteral(".kml");
    const QString endless(5000, QLatin1Char('t'));
    list(QStringLiteral("<KmlResponse><kmlFile creationDate=\"2026-12-01\">%1</kmlFile>"
                        "<kmlFile creationDate=\"%2\">%3</kmlFile></KmlResponse>")
             .arg(longest, QString(1000, QLatin1Char('2')), endless));
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(rows(), (QStringList{longest + QStringLiteral("|2026-12-01"),
                                   endless.left(1024) + ellipsis + QLatin1Char('|') +
                                       QString(64, QLatin1Char('2')) + ellipsis}));
}

TEST_F(KmlOperationsControllerTest, AFileOfANameTheDeviceHasIsReplacedOnlyAfterTheQuestion) {
    chooser->answers = {QStringLiteral("/pc/tracks/a & b.kml")};
    click(view, "copyToDevice");
    EXPECT_EQ(chooser->filters, QStringList{QStringLiteral("*.kml")});
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("importKmlFile /pc/tracks/a & b.kml keep")});
    EXPECT_EQ(progress.operations.value(0).first, 15);

    progress.outcomes = {{-1, 1232}};
    progress.finish();
    progress.outcomes.clear();
    EXPECT_EQ(dialog.shown, QStringList());
    ASSERT_TRUE(question.isVisible());
    EXPECT_EQ(question.questionText(),
              "1502||A file '" + isolatedText(QStringLiteral("a &amp; b.kml")) +
                  "' already exists on the ZORIVAN device. Do you want to overwrite this file?");
    click(&question, "okPushButton");
    EXPECT_EQ(commands.calls.value(1), QStringLiteral("importKmlFile /pc/tracks/a & b.kml overwrite"));
    EXPECT_FALSE(question.isVisible());
    progress.finish();
    EXPECT_EQ(commands.calls.value(2), QStringLiteral("getKmlFiles"));
    answer(QStringLiteral("<KmlResponse/>"));
    progress.finish();

    // Declined: nothing more is sent, and the unanswered question never acts on a later one.
    commands.calls.clear();
    chooser->answers = {QStringLiteral("/pc/t.kml")};
    click(view, "copyToDevice");
    progress.outcomes = {{-1, 1232}};
    progress.finish();
    progress.outcomes.clear();
    click(&question, "cancelPushButton");
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("importKmlFile /pc/t.kml keep")});
    const QString folder = tree.path(QStringLiteral("exports"));
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/t.kml")).open(QIODevice::WriteOnly);
    chooser->answers = {folder};
    controller.SelectExportPath(QStringLiteral("t.kml"));
    click(&question, "okPushButton");
    EXPECT_EQ(commands.calls.mid(1), QStringList{QStringLiteral("exportKmlFile t.kml to ") + folder});
}

TEST_F(KmlOperationsControllerTest, ATrackIsCopiedToThePcAfterAQuestionWhenTheFolderHasIt) {
    list(QStringLiteral("<KmlResponse><kmlFile>old.kml</kmlFile><kmlFile>new.kml</kmlFile></KmlResponse>"));
    const QString folder = tree.path(QStringLiteral("exports"));
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("/old.kml")).open(QIODevice::WriteOnly);
    commands.calls.clear();

    chooser->answers = {folder};
    click(row(0), "copyKMLButton");
    EXPECT_EQ(chooser->captions, QStringList{"1729||Please select the folder on the PC where to copy " +
                                             isolatedText(QStringLiteral("old.kml")) + "."});
    ASSERT_TRUE(question.isVisible());
    EXPECT_EQ(question.questionText(),
              "1796||A file '" + isolatedText(QStringLiteral("old.kml")) +
                  "' already exists on your computer. Do you want to overwrite this file?");
    EXPECT_EQ(commands.calls, QStringList());
    click(&question, "okPushButton");
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("exportKmlFile old.kml to ") + folder});
    EXPECT_EQ(progress.operations.last().first, 16);

    // A name the folder does not have goes at once, and ends with the message, not a new list.
    chooser->answers = {folder};
    click(row(1), "copyKMLButton");
    EXPECT_EQ(commands.calls.last(), QStringLiteral("exportKmlFile new.kml to ") + folder);
    progress.finish();
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(message.findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))->text(),
              QStringLiteral("1240||Copying completed successfully."));
    EXPECT_EQ(commands.calls.size(), 2);

    // A cancelled folder choice sends nothing.
    click(row(1), "copyKMLButton");
    EXPECT_EQ(commands.calls.size(), 2);
}

TEST_F(KmlOperationsControllerTest, AfterAFailureTheAnswerDecidesAndAGoneDeviceLeavesThePage) {
    using Start = std::function<void(KmlOperationsController&)>;
    const Start deleteTrack = [](KmlOperationsController& c) {
        c.callDeleteKml_slot(QStringLiteral("a.kml"));
    };
    const QString nowhere = tree.path(QStringLiteral("none"));
    const struct {
        const char* name;
        Start start;
        int exitCode;
        int answer;
        QStringList calls;
        int welcome;
    } cases[] = {
        {"delete, Retry: the same track again",
         deleteTrack,
         1099,
         ViewResultRetry,
         {QStringLiteral("deleteKmlFile a.kml"), QStringLiteral("deleteKmlFile a.kml")},
         0},
        {"delete, Ok: the list again",
         deleteTrack,
         1099,
         ViewResultOk,
         {QStringLiteral("deleteKmlFile a.kml"), QStringLiteral("getKmlFiles")},
         0},
        {"delete on a gone device, Ok: the welcome page only",
         deleteTrack,
         1233,
         ViewResultOk,
         {QStringLiteral("deleteKmlFile a.kml")},
         1},
        {"export on a gone device, Back: the list again",
         [nowhere](KmlOperationsController& c) { c.callExportKml_slot(nowhere); },
         1233,
         ViewResultBack,
         {QStringLiteral("exportKmlFile  to ") + nowhere, QStringLiteral("getKmlFiles")},
         1},
        {"import, Cancel: nothing more",
         [](KmlOperationsController& c) { c.SendImportKmlCommand(QStringLiteral("/pc/x.kml"), false); },
         1099,
         ViewResultCancel,
         {QStringLiteral("importKmlFile /pc/x.kml keep")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A controller of each case's own: nothing it left waiting reaches the next case.
        KmlOperationsController own(work);
        own.init(nullptr, &message, &question, {&commands, &progress, &settings});
        commands.calls.clear();
        dialog.shown.clear();
        work.calls.clear();
        dialog.answers = {c.answer};
        progress.outcomes = {{-1, c.exitCode}};
        c.start(own);
        progress.finish();
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB%1").arg(c.exitCode)});
        EXPECT_EQ(commands.calls, c.calls);
        EXPECT_EQ(work.calls.count(QStringLiteral("welcome")), c.welcome);
        EXPECT_FALSE(message.isVisible());
        progress.outcomes.clear();
    }
}

// A close of the program asked for during an operation on the tracks is kept for its end, and the flow
// holds before its next back-end run (the list read again after it, or the same operation on a Retry of
// its failure, which is still shown) until the close's question is answered: Cancel, and the flow goes on
// as without a close; OK, and it starts nothing more.
TEST_F(KmlOperationsControllerTest, ACloseKeptDuringAnOperationHoldsTheNextOneUntilItIsAnswered) {
    KeptClose kept(&workArea, work, {&commands, &progress, &settings});
    using Runs = KeptCloseRuns<KmlOperationsController>;
    const auto make = [this] {
        auto own = std::make_unique<KmlOperationsController>(work);
        own->init(nullptr, &message, &question, {&commands, &progress, &settings});
        return own;
    };
    const Runs runs{kept, commands, dialog, progress, make, {}};
    using Start = std::function<void(KmlOperationsController&)>;
    const Start listTracks = [](KmlOperationsController& c) { c.requestKmlFiles(); };
    const Start importTrack = [](KmlOperationsController& c) {
        c.SendImportKmlCommand(QStringLiteral("/pc/x.kml"), false);
    };
    const Start deleteTrack = [](KmlOperationsController& c) {
        c.callDeleteKml_slot(QStringLiteral("a.kml"));
    };
    const QString folder = tree.path(QStringLiteral("exports"));
    const Start exportTrack = [folder](KmlOperationsController& c) { c.callExportKml_slot(folder); };
    const QString list = QStringLiteral("getKmlFiles");
    const QString import = QStringLiteral("importKmlFile /pc/x.kml keep");
    const QString remove = QStringLiteral("deleteKmlFile a.kml");
    const QString copy = QStringLiteral("exportKmlFile  to ") + folder;
    // A failure is answered with Retry.
    const Runs::Case cases[] = {
        {"a list, Retry", listTracks, 1099, ViewResultRetry, {list, list}},
        {"an import, Retry", importTrack, 1099, ViewResultRetry, {import, import}},
        {"an import that ends well", importTrack, 0, ViewResultRetry, {import, list}},
        {"an export, Retry", exportTrack, 1099, ViewResultRetry, {copy, copy}},
        {"a deletion, Retry", deleteTrack, 1099, ViewResultRetry, {remove, remove}},
        {"a deletion that ends well", deleteTrack, 0, ViewResultRetry, {remove, list}},
    };
    runs.check(cases);
}

TEST_F(KmlOperationsControllerTest, TheViewAsksBeforeDeletingAndBackLeavesWithTheQuestion) {
    list(QStringLiteral("<KmlResponse><kmlFile>a&quot;b.kml</kmlFile></KmlResponse>"));
    commands.calls.clear();
    click(row(0), "deleteButton");
    ASSERT_TRUE(deleteQuestion.isVisible());
    EXPECT_EQ(deleteQuestion.questionText(), "1239||Do you really want to delete the file \"" +
                                                 isolatedText(QStringLiteral("a&quot;b.kml")) + "\"?");
    click(&deleteQuestion, "okPushButton");
    EXPECT_FALSE(deleteQuestion.isVisible());
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("deleteKmlFile a\"b.kml")});
    EXPECT_EQ(progress.operations.last().first, 17);
    progress.finish();
    EXPECT_EQ(commands.calls.last(), QStringLiteral("getKmlFiles"));

    click(row(0), "deleteButton");
    QSignalSpy back(view, &KmlManagerView::showWelcomeWidget_signal);
    click(view, "back");
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(deleteQuestion.isVisible());
}

// ---- long lists ----

QString trackName(int index) {
    return QStringLiteral("track %1.kml").arg(index, 5, 10, QLatin1Char('0'));
}

QString trackDate(int index) {
    return QStringLiteral("2026-12-%1 10:%2").arg(1 + index % 28).arg(index % 60);
}

// A list that is read over several turns of the event loop shows once it is whole; a bounded number
// of turns, never a time.
bool shownAfterTurns(QWidget* page) {
    for (int turn = 0; turn < 10000 && !page->isVisible(); ++turn)
        QCoreApplication::processEvents();
    return page->isVisible();
}

struct TrackListSize {
    const char* what;
    int tracks;
};

void PrintTo(const TrackListSize& size, std::ostream* out) {
    *out << size.what;
}

class KmlLongListTest : public KmlOperationsControllerTest,
                        public ::testing::WithParamInterface<TrackListSize> {};

// Every track of the answer has its row in answer order, made as it comes into view: the first, a middle
// one and the last show their name and date and report their own name, a click on a row selects nothing,
// and the rows kept made stay about the view's own.
TEST_P(KmlLongListTest, EveryTrackHasItsRowInOrder) {
    const int count = GetParam().tracks;
    QString answer = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KmlResponse>\n");
    for (int i = 0; i < count; ++i)
        answer +=
            QStringLiteral("    <kmlFile creationDate=\"%1\">%2</kmlFile>\n").arg(trackDate(i), trackName(i));
    answer += QStringLiteral("</KmlResponse>\n");
    list(answer);
    ASSERT_TRUE(shownAfterTurns(view));
    QListWidget* tracks = view->trackList();
    ASSERT_EQ(tracks->count(), count);
    EXPECT_EQ(tracks->selectionMode(), QAbstractItemView::NoSelection);

    QSignalSpy copied(view, &KmlManagerView::fileSelectedForCopyToDevice);
    for (const int index : {0, count / 2, count - 1}) {
        SCOPED_TRACE(index);
        tracks->scrollToItem(tracks->item(index));
        // The rows where the list has scrolled come with the next turn of the event loop.
        QCoreApplication::processEvents();
        KmlComponentView* shown = row(index);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name(), trackName(index));
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("label_date"))->text(), trackDate(index));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(tracks->viewport()->rect().intersects(shown->geometry()));

        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(tracks->selectedItems().isEmpty());
        chooser->answers.clear();
        click(shown, "copyKMLButton");
        ASSERT_EQ(copied.count(), 1);
        EXPECT_EQ(copied.takeFirst().value(0).toString(), trackName(index));
        click(shown, "deleteButton");
        EXPECT_TRUE(deleteQuestion.isVisible());
        EXPECT_EQ(deleteQuestion.questionText(),
                  QStringLiteral("1239||Do you really want to delete the file \"%1\"?")
                      .arg(isolatedText(trackName(index))));
        deleteQuestion.hide();
    }
    // A row out of reach is let go: what is made stays about one view's worth whatever the list holds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(tracks->viewport()->findChildren<KmlComponentView*>().size(), 40);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KmlLongListTest,
                         ::testing::Values(TrackListSize{"One", 1}, TrackListSize{"AboutAView", 12},
                                           TrackListSize{"MoreThanASlice", 700},
                                           TrackListSize{"FullFolder", 20000}),
                         [](const ::testing::TestParamInfo<TrackListSize>& size) {
                             return std::string(size.param.what);
                         });

} // namespace
} // namespace ZorivanLorix
