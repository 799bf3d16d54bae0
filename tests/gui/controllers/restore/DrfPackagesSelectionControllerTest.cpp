// The choice of the optional restore packages: each check names the required packages and then the chosen
// ones, the answer of the back end becomes the fill level and the free or missing memory, a failed or
// unreadable check turns Next off, a check that cannot run now stays due, Back and Cancel keep the list, and
// the page's checks stop by the program's own flag.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QTreeWidget>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/controllers/restore/DrfPackagesSelectionController.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "tests/gui/controllers/restore/RestoreStepDoubles.h"
#include "tests/support/gui/ManagerDouble.h"

namespace ZorivanLorix {
namespace {

class DrfPackagesSelectionControllerTest : public RestoreTest {
protected:
    void SetUp() override {
        RestoreTest::SetUp();
        choice = std::make_unique<DrfPackagesSelectionController>(&workArea);
        choice->setManagers({&commands, &monitor, store.get()});
        packages = {restorePackage("D1", "base", true, 4096), restorePackage("M1", "Alps", false, 1024),
                    restorePackage("D2", "voices", true, 2048), restorePackage("M2", "Coast", false, 1024)};
        device = *deviceRecord(QStringLiteral("E:"), true);
        device.totalSpace = QStringLiteral("8000000000");
        choice->showPackages(packages, &device);
        view = choice->view();
        // The page checks the required packages alone at once.
        EXPECT_EQ(commands.checks, QList<QStringList>{(QStringList{"base", "voices"})});
        choice->abandonCheck();
        commands.checks.clear();
        monitor.operations.clear();
    }
    void TearDown() override {
        choice.reset();
        RestoreTest::TearDown();
    }
    // The back end's answer in the segment and its final status; the check's end.
    void answer(const QString& document, int stat, int exitCode) {
        sharedMemoryChannel()->write(document.toStdString());
        monitor.finish(stat, exitCode);
    }
    void selectRow(int row) { view->findChild<QTreeWidget*>()->topLevelItem(row)->setSelected(true); }
    QString memoryText() const { return view->findChild<QLabel*>(QStringLiteral("labelUnderProgress"))->text(); }
    int fill() const { return view->findChild<QProgressBar*>()->value(); }
    bool nextOn() const { return view->findChild<QPushButton*>(QStringLiteral("next"))->isEnabled(); }

    QWidget workArea;
    RestoreCommands commands;
    RestoreProgress monitor;
    std::unique_ptr<DrfPackagesSelectionController> choice;
    QVector<DownloadPackage_T> packages;
    GETINFORESPONSEFORDRIVE_T device;
    ProductGroupSelectionView* view = nullptr;
};

const QString kFits = QStringLiteral(
    "<LorixCLI><stat>11</stat><exitCode>1264</exitCode><availableSpacePostInstSoftwareStorage>1500000000"
    "</availableSpacePostInstSoftwareStorage><availableSpacePostInstContentStorage>500000000"
    "</availableSpacePostInstContentStorage></LorixCLI>");
const QString kShort = QStringLiteral(
    "<LorixCLI><stat>10</stat><exitCode>1265</exitCode><neededSpaceSoftwareStorage>3145728"
    "</neededSpaceSoftwareStorage><neededSpaceContentStorage>-5</neededSpaceContentStorage></LorixCLI>");

TEST_F(DrfPackagesSelectionControllerTest, OnlyTheOptionalPackagesAreOfferedAndEachCheckNamesTheRequiredFirst) {
    EXPECT_TRUE(view->isVisibleTo(&workArea));
    EXPECT_EQ(view->findChild<QTreeWidget*>()->topLevelItemCount(), 2);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("labelTitle"))->text(),
              QStringLiteral("Please select your maps"));
    choice->SendCheckSizeCommand(QString(), {"Coast", "Alps", "Coast", "Nowhere"});
    ASSERT_EQ(commands.checks.size(), 1);
    EXPECT_EQ(commands.checks[0], (QStringList{"base", "voices", "Coast", "Alps", "Coast"}));
    EXPECT_EQ(monitor.operations, QList<int>{26});
}

// The work area's reset and a login stop the checks through the manager's flag: the page must keep its
// flag there, or its checks would end at their first tick.
TEST_F(DrfPackagesSelectionControllerTest, ThePagesChecksRunAndStopByTheManagersFlag) {
    ManagerDouble manager;
    choice->showPackages(packages, &device);
    EXPECT_EQ(manager.groupSelectionStopFlag, 0);
    view->on_next_clicked();
    EXPECT_EQ(manager.groupSelectionStopFlag, 1);
}

TEST_F(DrfPackagesSelectionControllerTest, TheAnswerBecomesTheFillLevelOrTheMissingMemory) {
    selectRow(0);
    choice->SendCheckSizeCommand(QString(), {"Alps", "Coast"});
    answer(kShort, 10, 1265);
    EXPECT_EQ(dialog.shown, QStringList{"CB1265"});
    EXPECT_FALSE(nextOn());
    EXPECT_EQ(memoryText(), QStringLiteral("Memory missing: 3.00 MB"));
    EXPECT_FALSE(view->findChild<QProgressBar*>()->isEnabled());

    // A smaller choice fits: the fill level and the free memory, and Next is back.
    choice->SendCheckSizeCommand(QString(), {"Alps"});
    answer(kFits, 11, 1264);
    EXPECT_EQ(dialog.shown.size(), 1);
    EXPECT_EQ(fill(), 75);
    EXPECT_EQ(memoryText(), QStringLiteral("Memory available after installation: 1907.35 MB"));
    EXPECT_TRUE(nextOn());
}

// A device whose file system cannot hold as many files as the choice makes lacks no bytes: the page names
// no missing amount of memory, whatever the answer's space values say.
TEST_F(DrfPackagesSelectionControllerTest, TooManyFilesForTheDeviceShowNoMissingMemory) {
    selectRow(0);
    choice->SendCheckSizeCommand(QString(), {"Alps", "Coast"});
    monitor.last.causes[QStringLiteral("TOO_MANY_FILES")] = QStringLiteral("3001");
    answer(QStringLiteral(
               "<LorixCLI><stat>10</stat><exitCode>1263</exitCode><TOO_MANY_FILES>3001</TOO_MANY_FILES>"
               "<neededSpaceSoftwareStorage>10485760</neededSpaceSoftwareStorage>"
               "<neededSpaceContentStorage>0</neededSpaceContentStorage></LorixCLI>"),
           10, 1263);
    EXPECT_EQ(dialog.shown, QStringList{"CB1263"});
    EXPECT_FALSE(nextOn());
    EXPECT_EQ(memoryText(), QString());
}

TEST_F(DrfPackagesSelectionControllerTest, AnUnreadableAnswerIsAFailedCheck) {
    selectRow(0);
    choice->SendCheckSizeCommand(QString(), {"Alps"});
    answer(kFits, 11, 1264);
    ASSERT_TRUE(nextOn());
    choice->SendCheckSizeCommand(QString(), {"Alps"});
    segment.reset(); // the channel is gone
    monitor.finish(11, 1264);
    EXPECT_TRUE(log->has(QStringLiteral("INTERPROCESS EXCEPTION 8!")));
    EXPECT_EQ(dialog.shown, QStringList{"CB1028"});
    EXPECT_FALSE(nextOn());
}

TEST_F(DrfPackagesSelectionControllerTest, ACheckThatCannotRunNowStaysDue) {
    const struct {
        const char* name;
        std::function<void()> block;
    } cases[] = {
        {"a server query runs", [this] { monitor.networkRunning = true; }},
        {"the back end refuses", [this] { commands.refuse = true; }},
        {"the last check still runs", [this] { choice->SendCheckSizeCommand(QString(), {}); }},
        // A check then would keep the close waiting for it.
        {"a close of the program waits for the step under way", [this] { monitor.setExitWaiting(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands.checks.clear();
        c.block();
        const int before = commands.checks.size();
        view->sizeCheckPending = false;
        choice->SendCheckSizeCommand(QString(), {"Alps"});
        EXPECT_EQ(commands.checks.size(), before);
        EXPECT_TRUE(view->sizeCheckPending);
        monitor.networkRunning = false;
        monitor.setExitWaiting(false);
        commands.refuse = false;
        choice->abandonCheck();
    }
}

TEST_F(DrfPackagesSelectionControllerTest, BackAndCancelKeepThePackages) {
    QSignalSpy back(choice.get(), &DrfPackagesSelectionController::backSelected);
    QSignalSpy cancelled(choice.get(), &DrfPackagesSelectionController::cancelSelected);
    view->findChild<QPushButton*>(QStringLiteral("back"))->click();
    view->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);
    choice->SendCheckSizeCommand(QString(), {"Alps"});
    ASSERT_EQ(commands.checks.size(), 1);
    EXPECT_EQ(commands.checks[0], (QStringList{"base", "voices", "Alps"}));
}

// The reset shows the maps page again each time the user comes back to it: Cancel at the right of the
// list, Next 20 pixels left of it, Back at the left, on every show as on the first.
TEST_F(DrfPackagesSelectionControllerTest, TheButtonsStandInTheirPlacesOnEveryShow) {
    const auto place = [this](const char* name) {
        return view->findChild<QPushButton*>(QLatin1String(name))->geometry();
    };
    const QRect list = view->findChild<QTreeWidget*>()->geometry();
    for (int show = 1; show <= 4; ++show) {
        SCOPED_TRACE(show);
        if (show > 1) {
            choice->showPackages(packages, &device);
            choice->abandonCheck();
        }
        const QRect back = place("back"), next = place("next"), cancel = place("cancelButton");
        EXPECT_TRUE(view->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isVisibleTo(view));
        EXPECT_EQ(cancel.right(), list.right());
        EXPECT_EQ(next.right() + 1 + 20, cancel.left());
        EXPECT_EQ(back.left(), list.left());
        EXPECT_LT(back.right(), next.left());
        EXPECT_EQ(next.size(), cancel.size());
        EXPECT_EQ(next.top(), cancel.top());
        EXPECT_EQ(back.top(), cancel.top());
    }
}

} // namespace
} // namespace ZorivanLorix
