// The content download controller against a server client, a device manager and an error dialog of the
// test's own, with the real download pages in a work area: the lists and their texts and tab, the row's
// download button, the item a start file names, failed answers and the way back from the selected
// download. What follows the user's choice (size check, addresses, map version) is read from the
// doubles' records.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "gui/controllers/download/DownloadContentController.h"
#include "gui/core/IsolatedText.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/views/features/download/DownloadComponentView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/DownloadControllerDoubles.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Sizes are bytes as text. The fixed 2048 makes row sizes easy to foresee: an item with two of
// these packages shows 2 x 2048 = 4096 bytes, "4 KB".
DownloadPackage_T package(const QString& id, const QString& required) {
    DownloadPackage_T p;
    p.id = id;
    p.name = QStringLiteral("name ") + id;
    p.required = required;
    p.fileSizeUncompressed = QStringLiteral("2048");
    return p;
}

// An empty package list is replaced by one required package named after the item, so
// contentItem("R1", ...) holds "R1-1". An item without packages cannot be made with this helper.
// The product key "PK-" + id and the version 2012.1 are what the start files below must name to
// find the item.
ContentItem contentItem(const QString& id, const QString& purchased, const QString& price,
                        QVector<DownloadPackage_T> packages = {}) {
    ContentItem item;
    item.id = id;
    item.name = QStringLiteral("Item ") + id;
    item.productKeys = {QStringLiteral("PK-") + id};
    item.contentVersion = QStringLiteral("2012.1");
    item.purchased = purchased;
    item.price = price;
    item.description = QStringLiteral("About ") + id;
    item.downloadPackages =
        packages.isEmpty() ? QVector<DownloadPackage_T>{package(id + "-1", "true")} : packages;
    return item;
}

// Expected on either tab's label when that tab's list is empty, so an answer without items shows
// it twice.
const char kNothingPurchased[] = "1220||Up until now you have not purchased any maps or services for the "
                                 "specified device, or the connected "
                                 "ZORIVAN device has not been registered.";

// The fixture owns the doubles, the pages and the start file's reader, while each test holds its
// controller in a local variable. The controller is therefore gone before TearDown unregisters the
// device manager and before the objects it was given are destroyed.
class DownloadContentControllerTest : public ::testing::Test, protected DownloadControllerDoubles {
protected:
    void SetUp() override {
        IDeviceManager::registerInstance(&devices);
        // The drive the download can go to. The vanished drive test replaces this letter to make
        // the check fail.
        devices.device.driveLetter = QStringLiteral("E:");
        // Brand and platform joined by an underscore are the client type a start file must name:
        // with "P5" here, a file that names the P7 platform does not match and its item is not
        // chosen.
        devices.device.software.brand = QStringLiteral("ZORIVAN");
        devices.device.software.platform = QStringLiteral("P5");
        devices.registration.name = QStringLiteral("My car");
        devices.registration.registrationStatus = QStringLiteral("ACTIVE");
        area.resize(724, 587);
        // The pages are children of the work area, which deletes them, so the raw pointers need no
        // clean-up in TearDown.
        lists = new DownloadContentView(&area);
        select = new SelectDownloadView(&area, nullptr, nullptr);
        group = new ProductGroupSelectionView(&area);
        // Qt counts a child as visible only while its parents are shown, so without this the
        // tests' isVisible() checks would fail for a page the controller did show. Children made
        // before the call appear with their parent, hence the hiding that follows.
        area.show();
        // The pages start hidden, as the shell's reset leaves them.
        for (QWidget* page :
             {static_cast<QWidget*>(lists), static_cast<QWidget*>(select), static_cast<QWidget*>(group)})
            page->hide();
    }
    // The registered device manager is a member of this fixture, so the registration must not
    // outlive it.
    void TearDown() override { IDeviceManager::registerInstance(nullptr); }

    // A controller whose start file is `startFile` (none when empty).
    std::unique_ptr<DownloadContentController> controller(const QByteArray& startFile = QByteArray()) {
        // The path stays empty without a start file. The reader is still made and parsed, because
        // init() takes one in both cases.
        QString path;
        if (!startFile.isEmpty()) {
            tree.write(QStringLiteral("start.xml"), startFile);
            path = tree.path(QStringLiteral("start.xml"));
        }
        // This frees the reader an earlier controller was given. A test that calls controller()
        // again must let the earlier controller go out of scope first, as the loops and blocks
        // below do.
        reader.reset(new StartFileReader(path));
        reader->parse();
        // The null at the end stands where the integrity question's page goes. No test here gets
        // past the map version check, so that question is not reached.
        std::unique_ptr<DownloadContentController> made(
            new DownloadContentController(work, &area, lists, select, group, nullptr));
        made->init(reader.get(), {&commands, &progress, &settings});
        return made;
    }
    // Runs the query's answer (the double finishes it from the event loop).
    void answer() {
        // One turn is not enough for a chain: after a Retry the first answer starts a second
        // query, and its answer has to come from the loop as well.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // What the controller went on to after the user's choice: size checks, address queries (with their
    // contentInfo) and map version checks.
    QStringList steps() const {
        // Commands come first and queries after them, whatever their order in time, so a result
        // that mixes both does not tell which came first. Other commands keep their own name and
        // so fail a comparison that does not expect them, while other query types, such as the
        // content list's, are left out.
        QStringList result;
        for (const QString& call : commands.calls)
            result << (call == QLatin1String("checkSize") ? QStringLiteral("size") : call);
        for (const auto& query : queries.started) {
            if (query.first == GET_CONTENT_URL)
                result << QStringLiteral("urls ") + query.second.value(QStringLiteral("contentInfo"));
            else if (query.first == CHECK_MAP_VERSION)
                result << QStringLiteral("map version ") +
                              query.second.value(QStringLiteral("contentItemID"));
        }
        return result;
    }
    // Empties only the two records steps() reads. The checked packages, the errors shown and an
    // answer still waiting in the event loop stay.
    void clearSteps() {
        commands.calls.clear();
        queries.started.clear();
    }
    // Gives the items' ids in list order. It needs a row widget at each position and does not
    // check for a missing one, so use it only for lists short enough to be wholly in view; the
    // long list test goes through row() instead.
    QStringList titles(QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << qobject_cast<DownloadComponentView*>(list->itemWidget(list->item(i)))->contentItem().id;
        return result;
    }
    // Null when the list has made no widget for this position, which is usual for rows out of
    // view.
    DownloadComponentView* row(QListWidget* list, int position) {
        return qobject_cast<DownloadComponentView*>(list->itemWidget(list->item(position)));
    }

    std::unique_ptr<StartFileReader> reader;
    QWidget area;
    DownloadContentView* lists;
    SelectDownloadView* select;
    ProductGroupSelectionView* group;
};

TEST_F(DownloadContentControllerTest, TheListsTheirTextsAndTabFollowWhatTheAnswerHolds) {
    const QString welcome = QStringLiteral(
        "1219||Welcome to your personal overview page!\n\nThe following maps and services are available for "
        "downloading:");
    const QString freeText =
        QStringLiteral("1221||The following free downloads are available for your ZORIVAN device:");
    // Page 0 is the purchased tab and 1 the free one. The free tab opens only when it has items
    // and the purchased one has none, so the empty answer stays on 0. An item is free when it is
    // not purchased and its price is zero as a number: "0" and "0.00" both count, and 19.95 puts
    // X1 in neither list.
    const struct {
        const char* name;
        QVector<ContentItem> items;
        QStringList purchased;
        QStringList free;
        QString purchasedText;
        QString freeText;
        int page;
    } cases[] = {
        {"nothing", {}, {}, {}, kNothingPurchased, kNothingPurchased, 0},
        {"only free items", {contentItem("F1", "false", "0.00")}, {}, {"F1"}, kNothingPurchased, freeText, 1},
        {"only purchased items", {contentItem("P1", "true", "9")}, {"P1"}, {}, welcome, kNothingPurchased, 0},
        {"both, and a priced item in neither",
         {contentItem("F1", "false", "0"), contentItem("X1", "false", "19.95"),
          contentItem("P1", "true", "9")},
         {"P1"},
         {"F1"},
         welcome,
         freeText,
         0},
    };
    // One controller serves all the rows, so each row also shows that the lists and texts of the
    // row before were replaced.
    std::unique_ptr<DownloadContentController> download = controller();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden again so that the visibility check below speaks for this row's answer and not for
        // the last one's.
        lists->hide();
        queries.contentList.items = c.items;
        download->RunDownloadProcess();
        // The request must go out at once, before the event loop turns; the lists change only with
        // the answer.
        ASSERT_EQ(queries.started.last().first, GET_CONTENT_LIST);
        answer();
        EXPECT_TRUE(lists->isVisible());
        EXPECT_EQ(titles(lists->purchasedList()), c.purchased);
        EXPECT_EQ(titles(lists->freeList()), c.free);
        EXPECT_EQ(labelText(*lists, "buyLabelText"), c.purchasedText);
        EXPECT_EQ(labelText(*lists, "freeLabelText"), c.freeText);
        EXPECT_EQ(lists->currentPage(), c.page);
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(DownloadContentControllerTest, ARowShowsItsItemAndItsButtonLeadsToTheAddressesOrThePackagePage) {
    // The subscription ends on 2013-06-30 and the answer's server time is 2013-07-01, one day
    // later, so this item counts as ended: its button reads "Info" and its optional package is no
    // longer a choice.
    ContentItem ended = contentItem("S1", "true", "9", {package("S1-1", "true"), package("S1-2", "false")});
    ended.subscription = QStringLiteral("true");
    ended.subscriptionEndDate = QStringLiteral("2013-06-30T00:00:00");
    ended.purchaseDate = QStringLiteral("2013-01-01");
    ContentItem optional =
        contentItem("O1", "true", "9", {package("O1-1", "true"), package("O1-2", "false")});
    optional.purchaseDate = QStringLiteral("2012-01-01");
    // Two packages, both required: there is nothing to choose, so the button goes straight to the
    // address query for both.
    ContentItem plain = contentItem("R1", "false", "0", {package("R1-1", "true"), package("R1-2", "true")});
    queries.contentList.serverTime = QStringLiteral("2013-07-01T00:00:00");
    queries.contentList.items = {plain, optional, ended};
    std::unique_ptr<DownloadContentController> download = controller();
    download->RunDownloadProcess();
    answer();
    // The answer named O1 before S1. The purchased list puts the latest purchase first: S1 of
    // 2013-01-01, then O1 of 2012-01-01.
    ASSERT_EQ(titles(lists->purchasedList()), (QStringList{"S1", "O1"}));

    DownloadComponentView* endedRow = row(lists->purchasedList(), 0);
    EXPECT_EQ(labelText(*endedRow, "subscriptionDateLabel"),
              "1521||Valid until " + isolatedText(QStringLiteral("2013-06-30")));
    EXPECT_EQ(child<QPushButton>(*endedRow, "downloadButton")->text(), "1808||Info");
    EXPECT_EQ(labelText(*endedRow, "descriptionLabel"), "About S1 ...");
    // The optional package counts too: 2048 + 2048 bytes.
    EXPECT_EQ(labelText(*endedRow, "sizeLabel"), "1218||4 KB");
    // After the subscription's end: all packages, the optional one included, and no package page.
    child<QPushButton>(*endedRow, "downloadButton")->click();
    // The query names item and package pairs, "item,package", joined by semicolons.
    EXPECT_EQ(steps(), QStringList{"urls S1,S1-1;S1,S1-2"});
    EXPECT_FALSE(group->isVisible());

    clearSteps();
    child<QPushButton>(*row(lists->purchasedList(), 1), "downloadButton")->click();
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(labelText(*group, "labelDescription"), "About O1 ...");
    // Only a size check: the addresses are not asked for until the user has chosen on the package
    // page.
    EXPECT_EQ(steps(), QStringList{"size"});
    ASSERT_EQ(commands.checkedPackages.size(), 1) << "the required packages' size first";
    EXPECT_EQ(commands.checkedPackages[0].id, "O1-1");
    // Zero lets the package page's size checks run. The last test sets the flag to 1 and expects
    // Back to clear it.
    EXPECT_EQ(manager.groupSelectionStopFlag, 0);

    clearSteps();
    child<QPushButton>(*row(lists->freeList(), 0), "downloadButton")->click();
    EXPECT_EQ(steps(), QStringList{"urls R1,R1-1;R1,R1-2"});
    EXPECT_EQ(download->contentItemId(), "R1");
}

// `count` items of one list: purchased ones (P000, P001, ...) or free ones (F000, ...).
QVector<ContentItem> manyItems(int count, bool purchased) {
    // The number is padded to three digits, so position 7 holds P007. The items carry no purchase
    // date, so the purchased list keeps the answer's order and a row's id can be worked out from
    // its position.
    QVector<ContentItem> items;
    for (int i = 0; i < count; ++i)
        items << contentItem(
            QStringLiteral("%1%2").arg(purchased ? 'P' : 'F').arg(i, 3, 10, QLatin1Char('0')),
            purchased ? "true" : "false", purchased ? "9" : "0");
    return items;
}

TEST_F(DownloadContentControllerTest, ALongListHasEveryItemInItsPlaceWithOnlyTheRowsInViewMade) {
    std::unique_ptr<DownloadContentController> download = controller();
    // Scrolls the position into view, lets the list make its rows and reads the item's id there. A
    // missing row gives "no row", so the test fails with a readable value instead of a crash.
    const auto rowId = [&](QListWidget* list, int position) {
        list->scrollToItem(list->item(position));
        // The rows where the list has scrolled come with the next turn of the event loop.
        QCoreApplication::processEvents();
        DownloadComponentView* made = row(list, position);
        return made ? made->contentItem().id : QStringLiteral("no row");
    };
    const auto madeRows = [&] {
        // The rows let go go with the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The search goes through both tabs, so the limits below hold for the purchased and the
        // free rows together. Processing events alone does not delete widgets released with
        // deleteLater(), hence the explicit delivery before counting.
        return lists->findChildren<DownloadComponentView*>().size();
    };
    queries.contentList.items = manyItems(300, true) + manyItems(120, false);
    download->RunDownloadProcess();
    answer();
    QListWidget* purchased = lists->purchasedList();
    QListWidget* free = lists->freeList();
    ASSERT_EQ(purchased->count(), 300);
    ASSERT_EQ(free->count(), 120);
    // A row for every item would cost the page seconds at a few thousand.
    EXPECT_LE(madeRows(), 30);
    // Both ends, the middle and a jump back up. Position 7 must stay last, because the click below
    // needs its row to be in view and made.
    for (int position : {0, 1, 150, 299, 7})
        EXPECT_EQ(rowId(purchased, position), QStringLiteral("P%1").arg(position, 3, 10, QLatin1Char('0')));
    EXPECT_LE(madeRows(), 30) << "rows out of reach are let go";
    // A row far down leads to its own item.
    child<QPushButton>(*row(purchased, 7), "downloadButton")->click();
    EXPECT_EQ(steps(), QStringList{"urls P007,P007-1"});

    // The other tab's rows come when it shows.
    lists->showFreeTab();
    EXPECT_EQ(rowId(free, 0), "F000");
    EXPECT_EQ(rowId(free, 119), "F119");

    // A shorter answer replaces every row.
    lists->showPurchasedTab();
    lists->hide();
    queries.contentList.items = manyItems(2, true);
    download->RunDownloadProcess();
    answer();
    ASSERT_EQ(purchased->count(), 2);
    EXPECT_EQ(free->count(), 0);
    EXPECT_EQ(rowId(purchased, 0), "P000");
    EXPECT_EQ(rowId(purchased, 1), "P001");
    // Exactly the two new rows: those of the long lists are gone on both tabs, the free tab's last
    // ones included.
    EXPECT_EQ(madeRows(), 2);
}

TEST_F(DownloadContentControllerTest, AVanishedDriveIsReportedAndRetriedOrLeftForTheWelcomePage) {
    queries.contentList.items = {contentItem("R1", "true", "0")};
    std::unique_ptr<DownloadContentController> download = controller();
    QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
    download->RunDownloadProcess();
    answer();
    // A letter without a drive behind it. The row was made while the drive was still there, so the
    // check must happen at the click.
    devices.device.driveLetter = QStringLiteral("Q:");
    // Retry with the drive still gone, then Cancel; the second Retry finds it back.
    errors.answers = {ViewResultRetry, ViewResultCancel};
    child<QPushButton>(*row(lists->purchasedList(), 0), "downloadButton")->click();
    EXPECT_EQ(errors.shown, (QStringList{"CG2004", "CG2004"}));
    EXPECT_EQ(welcome.count(), 1);
    clearSteps();
    EXPECT_TRUE(steps().isEmpty());

    devices.device.driveLetter = QString();
    errors.shown.clear();
    errors.answers = {ViewResultRetry};
    // The queued answers are used first and this result after them: Retry, then Cancel, which
    // makes two dialogs. Without the Cancel the retries would not end, as the letter stays empty.
    // The last part below queues nothing, so its single dialog gets this Cancel at once.
    errors.result = ViewResultCancel;
    child<QPushButton>(*row(lists->purchasedList(), 0), "downloadButton")->click();
    EXPECT_EQ(errors.shown, (QStringList{"CG2004", "CG2004"})) << "an empty letter is no drive";

    devices.device.driveLetter = QStringLiteral("E:\\gone");
    errors.shown.clear();
    // Drops what the earlier clicks recorded, so the empty steps below show that this click
    // started no size check and no address query.
    clearSteps();
    child<QPushButton>(*row(lists->purchasedList(), 0), "downloadButton")->click();
    EXPECT_EQ(errors.shown, QStringList{"CG2004"}) << "a folder that is not there is no drive";
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(DownloadContentControllerTest, AFailedAnswerShowsItsErrorAndRetriesOrReturns) {
    std::unique_ptr<DownloadContentController> download = controller();
    QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
    // Counts down once per answer: the first finds 1 and throws, the second finds 0 and passes, so
    // the Retry succeeds.
    int failures = 1;
    queries.contentListFailure = [&failures] {
        if (failures-- > 0)
            throw createConnectionLostException(QStringLiteral("CG2009"), true);
    };
    // Answers each dialog with Retry, which ends only because the failure does. A failure that
    // stays, like the one further down, needs Cancel.
    errors.result = ViewResultRetry;
    download->RunDownloadProcess();
    answer();
    EXPECT_EQ(errors.shown, QStringList{"CG2009"});
    // The Retry asked again, and that answer filled the page.
    EXPECT_EQ(queries.started.size(), 2);
    EXPECT_TRUE(lists->isVisible());
    EXPECT_EQ(welcome.count(), 0);

    // The earlier success left the page visible. Hiding it lets the last checks show that a failed
    // answer does not bring it up.
    lists->hide();
    errors.shown.clear();
    errors.result = ViewResultCancel;
    queries.contentListFailure = [] {
        throw createServerException(makeErrorCode(QStringLiteral("FS201")), true);
    };
    download->RunDownloadProcess();
    answer();
    EXPECT_EQ(errors.shown, QStringList{"FS201"});
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_FALSE(lists->isVisible());
    // Two queries from the first part and one from this: Cancel does not ask again.
    EXPECT_EQ(queries.started.size(), 3);
}

// Builds a start file with one DOWNLOAD action. The three values go in without XML escaping, so
// they must not hold characters such as & or <. They are filled in by a single arg() call, so a
// percent sign in one of them is not taken for a placeholder. An empty client type leaves the item
// open to whichever device is connected.
QByteArray startFile(const QString& key, const QString& version, const QString& clientType) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><lorixStart><action><name>DOWNLOAD</name><extraStringParams>"
               "<p><key>MP_PRODUCT_KEY</key><value>%1</value></p>"
               "<p><key>CONTENT_ITEM_VERSION</key><value>%2</value></p>"
               "<p><key>CLIENT_TYPE</key><value>%3</value></p>"
               "</extraStringParams></action></lorixStart>")
        .arg(key, version, clientType)
        .toUtf8();
}

// The item is looked up by product key, version and, when given, client type. Found and purchased
// or free, it goes on like a click on its row: addresses, or the package page when a package is
// optional. Found but neither, it is refused with FS202_a. Not found, it leaves the user with the
// lists, except on an upgraded registration, where FS202_b is shown. Both refusals end at the
// welcome page.
TEST_F(DownloadContentControllerTest, TheStartFilesItemIsChosenRefusedOrLeftToTheLists) {
    const ContentItem optional =
        contentItem("O1", "true", "9", {package("O1-1", "true"), package("O1-2", "false")});
    const struct {
        const char* name;
        QByteArray file;
        const char* status;
        QStringList steps;
        QStringList errorsShown;
        bool groupShown;
        bool listsShown;
        int welcome;
    } cases[] = {
        {"an item with required packages only",
         startFile("PK-R1", "2012.1", "ZORIVAN_P5"),
         "ACTIVE",
         {"urls R1,R1-1"},
         {},
         false,
         false,
         0},
        {"an item with optional packages",
         startFile("PK-O1", "2012.1", ""),
         "ACTIVE",
         {"size"},
         {},
         true,
         false,
         0},
        {"neither purchased nor free",
         startFile("PK-X1", "2012.1", "ZORIVAN_P5"),
         "ACTIVE",
         {},
         {"FS202_a"},
         false,
         false,
         1},
        // The price is read as a number, as for the lists: no price, or one that is none, is not free.
        {"not purchased, without a price",
         startFile("PK-E1", "2012.1", ""),
         "ACTIVE",
         {},
         {"FS202_a"},
         false,
         false,
         1},
        {"not purchased, a price that is no number",
         startFile("PK-N1", "2012.1", ""),
         "ACTIVE",
         {},
         {"FS202_a"},
         false,
         false,
         1},
        {"no such item on an upgraded registration",
         startFile("PK-NONE", "2012.1", ""),
         "UPGRADED",
         {},
         {"FS202_b"},
         false,
         false,
         1},
        {"no such item", startFile("PK-NONE", "2012.1", ""), "ACTIVE", {}, {}, false, true, 0},
        {"another version", startFile("PK-R1", "2013.1", ""), "ACTIVE", {}, {}, false, true, 0},
        {"another device's client type",
         startFile("PK-R1", "2012.1", "ZORIVAN_P7"),
         "ACTIVE",
         {},
         {},
         false,
         true,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lists->hide();
        group->hide();
        errors.shown.clear();
        devices.registration.registrationStatus = QLatin1String(c.status);
        queries.contentList.items = {contentItem("R1", "false", "0"), optional,
                                     contentItem("X1", "false", "4.99"), contentItem("E1", "false", ""),
                                     contentItem("N1", "false", "n/a")};
        // A new controller per row, made after the registration's status is set; the one of the
        // row before went with its scope, and the start file is written anew.
        std::unique_ptr<DownloadContentController> download = controller(c.file);
        QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
        download->requestContentList();
        // Empties only the record: the answer to the request above is still to come, and the steps
        // checked are those that follow from it.
        clearSteps();
        answer();
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(errors.shown, c.errorsShown);
        EXPECT_EQ(group->isVisible(), c.groupShown);
        EXPECT_EQ(lists->isVisible(), c.listsShown);
        EXPECT_EQ(welcome.count(), c.welcome);
        // Showing the lists ends the start file's part, so the controller then counts as started
        // by the user. A chosen or a refused item keeps the mark.
        EXPECT_EQ(download->startedFromStartFile(), !c.listsShown);
    }
    // The refusals name what they are about.
    errors.shown.clear();
    devices.registration.registrationStatus = QStringLiteral("ACTIVE");
    std::unique_ptr<DownloadContentController> download = controller(startFile("PK-X1", "2012.1", ""));
    download->requestContentList();
    answer();
    // The parameters are read through this pointer, so a missing error must stop the test here.
    ASSERT_TRUE(errors.last);
    // The device goes by its registration's name from SetUp, and the package by the item's name,
    // not its id.
    EXPECT_EQ(errors.last->parameters["device name"], "My car");
    EXPECT_EQ(errors.last->parameters["PackageName"], "Item X1");
}

TEST_F(DownloadContentControllerTest,
       LeavingThePackagePageOrTheSelectedDownloadGoesBackWhereTheUserCameFrom) {
    const ContentItem optional =
        contentItem("O1", "true", "9", {package("O1-1", "true"), package("O1-2", "false")});
    queries.contentList.items = {optional, contentItem("R1", "false", "0")};
    {
        // From a start file, Back on the package page ends at the welcome page.
        std::unique_ptr<DownloadContentController> download = controller(startFile("PK-O1", "2012.1", ""));
        QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
        // Asks for the list directly, so the package page comes from the start file's item without
        // the lists having been shown. Back therefore has no list to return to.
        download->requestContentList();
        answer();
        ASSERT_TRUE(group->isVisible());
        child<QPushButton>(*group, "back")->click();
        EXPECT_EQ(welcome.count(), 1);
    }
    // The first controller went with its block, which must come first because this call replaces
    // the reader it was given. Without a start file the way back is now to the lists, and the
    // welcome page must not be asked for.
    std::unique_ptr<DownloadContentController> download = controller();
    QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
    download->RunDownloadProcess();
    answer();
    // Back from the selected download of an item with optional packages: the package page's checks resume.
    download->RequestContentUrl_slot(QStringLiteral("O1"), {QStringLiteral("O1-1")});
    // The flag and the pending mark are set to the opposite of what is expected, so only Back can
    // have changed them.
    manager.groupSelectionStopFlag = 1;
    group->sizeCheckPending = false;
    // Shown by hand, because the answer with the addresses, which would bring the page up, is
    // still waiting in the event loop.
    select->show();
    child<QPushButton>(*select, "back")->click();
    EXPECT_EQ(manager.groupSelectionStopFlag, 0);
    EXPECT_TRUE(group->sizeCheckPending);
    EXPECT_EQ(welcome.count(), 0);
    // Of an item without: the page stays as it is.
    download->RequestContentUrl_slot(QStringLiteral("R1"), {QStringLiteral("R1-1")});
    select->show();
    child<QPushButton>(*select, "back")->click();
    EXPECT_EQ(welcome.count(), 0);
    // Next checks the map version of the item first.
    clearSteps();
    // The item is the one last asked for, R1 and not O1. The check's answer is not fetched from
    // the loop, so the test ends before an installation could start.
    child<QPushButton>(*select, "next")->click();
    EXPECT_EQ(steps(), QStringList{"map version R1"});
}

} // namespace
} // namespace ZorivanLorix
