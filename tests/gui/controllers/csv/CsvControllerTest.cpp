// The POI manager with its peers doubled and the device's drives simulated: the list read from the
// back end's answer (oversized icons on the device reduced), the copy of a POI file with its extension
// test, overwrite question and icon choice, the icon change, the deletion and the limit message. Pictures
// are decoded on the tests' own picture worker, whose jobs run when the test says.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/controllers/csv/PoiIconCheck.h"
#include "gui/core/IsolatedText.h"
#include "gui/core/OutsideFile.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/KeptCloseRuns.h"
#include "tests/support/gui/PictureWorkerDouble.h"
#include "tests/support/gui/ScratchFifo.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/TestPictures.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

QString picture(const QString& path, int width, int height) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path));
    return path;
}

QSize sizeOf(const QString& path) {
    return QImage(path).size();
}

// The monitor's double, counting the times the wait view was asked for.
class CsvProgressDouble : public FeatureProgressDouble {
public:
    int waitShown = 0;
    void showWaitView() override { ++waitShown; }
};

class CsvControllerTest : public ::testing::Test {
protected:
    CsvControllerTest() : segment(QStringLiteral("lorix-csv-test-%1").arg(getpid())), controller(&workArea) {
        settings.files.extensions = QStringLiteral("csv");
        settings.files.optionalExtension = QStringLiteral("png;bmp;PNG;BMP");
        settings.files.defaultCSVImagePath = QStringLiteral("../share/Lorix/pixmaps/grfx/MyPOIs.png");
        settings.files.defaultCSVImagePathTORMEL =
            QStringLiteral("../share/Lorix/pixmaps/grfx/MyPOIs_TORMEL.png");
        settings.paths.programFolder = QStringLiteral("/opt/lorix/bin");
        controller.init({&commands, &progress, &settings, &devices});
        workArea.show();
    }

    void answer(const QString& document) {
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write(document.toStdString());
    }
    void list(const QString& document) {
        controller.GetFiles();
        answer(document);
        progress.finish();
    }
    // A File element of the answer for a POI file with an icon on drive E:.
    static QString file(const QString& base, int count, const QString& icon = QStringLiteral("png")) {
        return QStringLiteral(
                   "<File nr=\"%2\"><FileName CreationDate=\"2026-12-0%2\">E:/ZORIVAN/MyPOIs/%1.csv"
                   "</FileName><OptionalFileName CreationDate=\"d\">E:/ZORIVAN/MyPOIs\\%1.%3"
                   "</OptionalFileName></File>")
            .arg(base)
            .arg(count)
            .arg(icon);
    }
    QStringList rows() {
        QStringList result;
        QListWidget* files = controller.mainView()->fileList();
        for (int i = 0; i < files->count(); ++i) {
            auto* row = qobject_cast<CsvComponent*>(files->itemWidget(files->item(i)));
            result << row->name() + QLatin1Char('|') +
                          row->findChild<QLabel*>(QStringLiteral("poiNoLabel"))->text() + QLatin1Char('|') +
                          row->findChild<QLabel*>(QStringLiteral("dateLabel"))->text();
        }
        return result;
    }
    CsvComponent* row(int index) {
        QListWidget* files = controller.mainView()->fileList();
        return qobject_cast<CsvComponent*>(files->itemWidget(files->item(index)));
    }
    static void click(QWidget* parent, const char* name) {
        parent->findChild<QPushButton*>(QLatin1String(name))->click();
    }
    QString infoText() {
        return controller.informationView()
            ->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))
            ->text();
    }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    SharedMemoryChannelOwner segment;
    QWidget workArea;
    SettingsDouble settings;
    CommandManagerDouble commands;
    CsvProgressDouble progress;
    DeviceManagerDouble devices;
    ErrorDialogDouble dialog;
    RegisteredFileChooser chooser;
    RegisteredPictureWorker worker;
    CsvController controller;
};

TEST_F(CsvControllerTest, TheListShowsTheFilesAndReducesIconsTooLargeForTheDevice) {
    const QString big = picture(drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/Fuel.png"), 400, 100);
    const QString fits = picture(drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/Food.png"), 40, 25);
    list(QStringLiteral("<GetFilesResponse>") + file(QStringLiteral("Fuel"), 3) +
         file(QStringLiteral("Food"), 7) +
         QStringLiteral(
             "<Other nr=\"1\"><OptionalFileName>E:/x.png</OptionalFileName></Other></GetFilesResponse>"));
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("getFiles")});
    EXPECT_EQ(progress.operations.value(0).first, 20);
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Fuel|3 1564||POIs|2026-12-03"),
                           QStringLiteral("Food|7 1564||POIs|2026-12-07"), QStringLiteral("| 1564||POIs|")}));
    EXPECT_TRUE(controller.mainView()->isVisible());
    // The icons are checked once the page is shown, on the picture worker.
    const PoiIconCheck* iconCheck = controller.findChild<PoiIconCheck*>();
    ASSERT_NE(iconCheck, nullptr);
    EXPECT_TRUE(iconCheck->isChecking());
    worker->runAll();
    EXPECT_FALSE(iconCheck->isChecking());
    EXPECT_EQ(sizeOf(big), QSize(40, 25));
    EXPECT_EQ(sizeOf(fits), QSize(40, 25));
    // Nothing but the two icons is left in the device's folder.
    EXPECT_EQ(QDir(QFileInfo(big).path()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(row(0)->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull());
    EXPECT_EQ(controller.files().at(0).extension, QStringLiteral(".csv"));
    EXPECT_EQ(controller.files().at(0).folder, QStringLiteral("E:/ZORIVAN/MyPOIs"));

    // A foreign answer leaves the list as it was.
    list(QStringLiteral("<LorixCLI/>"));
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(CsvControllerTest, ARowsTextsAreCutToTheirCapsWhereTheListIsRead) {
    // The longest name a device's file system holds stays whole (the back end gets it back); a path, a
    // count and a date no device writes are cut.
    const QString longest(251, QLatin1Char('p'));
    const QString endless(5000, QLatin1Char('p'));
    list(QStringLiteral("<GetFilesResponse>") + file(longest, 3) +
         QStringLiteral("<File nr=\"%1\"><FileName CreationDate=\"%2\">E:/ZORIVAN/MyPOIs/%3.csv</FileName>"
                        "</File></GetFilesResponse>")
             .arg(QString(1000, QLatin1Char('9')), QString(1000, QLatin1Char('2')), endless));
    ASSERT_EQ(controller.files().size(), 2);
    EXPECT_EQ(controller.files().at(0).baseName, longest);
    EXPECT_EQ(controller.files().at(0).extension, QStringLiteral(".csv"));
    const QString ellipsis(QChar(0x2026));
    const CsvFileEntry& cut = controller.files().at(1);
    EXPECT_EQ(QStringLiteral("E:/ZORIVAN/MyPOIs/") + cut.baseName,
              QStringLiteral("E:/ZORIVAN/MyPOIs/") + endless.left(1024 - 18) + ellipsis);
    EXPECT_EQ(cut.poiCount, QString(64, QLatin1Char('9')) + ellipsis);
    EXPECT_EQ(cut.creationDate, QString(64, QLatin1Char('2')) + ellipsis);
}

TEST_F(CsvControllerTest, OnlyAFileWithAnExtensionOfTheListIsCopied) {
    const struct {
        const char* path;
        bool copied;
    } cases[] = {
        {"/pc/Fuel.csv", true}, {"/pc/Fuel.CSV", false}, {"/pc/Fuel.cs", false},
        {"/pc/Fuel.sv", false}, {"/pc/Fuel", false},     {"/pc/v1.2/Fuel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        commands.calls.clear();
        controller.errorView()->closeView();
        chooser->answers = {QLatin1String(c.path)};
        click(controller.mainView(), "copyButton");
        EXPECT_EQ(commands.calls, c.copied ? QStringList{QStringLiteral("importFiles ") +
                                                         QLatin1String(c.path) + QStringLiteral(" keep")}
                                           : QStringList());
        EXPECT_EQ(controller.errorView()->isVisible(), !c.copied);
    }
    EXPECT_EQ(chooser->filters.value(0), QStringLiteral("*.csv"));
    EXPECT_EQ(controller.errorView()->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))->text(),
              QStringLiteral("1540||Please select a file with a valid extension."));
    EXPECT_EQ(buildFileDialogFilter(QStringLiteral("png;bmp;PNG;BMP")),
              QStringLiteral("*.png *.bmp *.PNG *.BMP"));
}

TEST_F(CsvControllerTest, AnImportAsksToOverwriteAndForAnIconWhenTheFileCameWithout) {
    controller.CopyFileToDevice(QStringLiteral("/pc/Fuel.csv"));
    EXPECT_EQ(progress.operations.value(0).first, 21);
    dialog.answers = {ViewResultOk};
    progress.outcomes = {{-1, 1203}};
    progress.finish();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1203")});
    EXPECT_EQ(commands.calls.value(1), QStringLiteral("importFiles /pc/Fuel.csv overwrite"));

    // Copied, but no icon of its name: the choice of one, without a way out.
    progress.outcomes = {{0, 1225}};
    progress.finish();
    EXPECT_TRUE(controller.iconView()->isVisible());
    EXPECT_FALSE(controller.iconView()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isVisible());
    EXPECT_TRUE(
        controller.iconView()->findChild<QPushButton*>(QStringLiteral("defaultIconButton"))->isVisible());
    progress.outcomes.clear();

    devices.device.software.style = QStringLiteral("TORMEL");
    click(controller.iconView(), "defaultIconButton");
    EXPECT_FALSE(controller.iconView()->isVisible());
    EXPECT_EQ(commands.calls.value(2),
              QStringLiteral("addFile /opt/lorix/share/Lorix/pixmaps/grfx/MyPOIs_TORMEL.png as Fuel.csv"));
    EXPECT_EQ(progress.operations.last().first, 24);
    progress.finish();
    EXPECT_EQ(commands.calls.value(3), QStringLiteral("getFiles"));
}

TEST_F(CsvControllerTest, ANewIconLargerThanTheDeviceShowsIsSentReduced) {
    const struct {
        const char* name;
        int width;
        int height;
        bool reduced;
    } cases[] = {
        {"40 x 25 as it is", 40, 25, false},
        {"41 x 25 reduced", 41, 25, true},
        {"40 x 26 reduced", 40, 26, true},
        {"400 x 100 reduced", 400, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString icon = picture(
            tree.path(QStringLiteral("pc/%1x%2/Fuel.png").arg(c.width).arg(c.height)), c.width, c.height);
        commands.calls.clear();
        controller.UpdateIcon(QStringLiteral("Fuel.csv"));
        EXPECT_TRUE(
            controller.iconView()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isVisible());
        chooser->answers = {icon};
        progress.waitShown = 0;
        click(controller.iconView(), "newIconButton");
        // The picture is prepared on the worker, as the user's pick, while the wait view shows; only then is
        // it sent.
        EXPECT_GE(progress.waitShown, 1);
        EXPECT_EQ(commands.calls, QStringList());
        EXPECT_EQ(worker->waitingKinds(), std::vector<PictureKind>{PictureKind::PickedPicture});
        EXPECT_EQ(worker->runAll(), 1);
        ASSERT_EQ(commands.calls.size(), 1);
        const QString sent = commands.calls.at(0).section(QLatin1Char(' '), 1, 1);
        EXPECT_EQ(commands.calls.at(0).section(QLatin1Char(' '), 2), QStringLiteral("as Fuel.csv"));
        EXPECT_EQ(sent == icon, !c.reduced);
        EXPECT_EQ(sizeOf(sent), QSize(40, 25));
        EXPECT_EQ(QFileInfo(sent).fileName(), QStringLiteral("Fuel.png"));
        // The user's own picture is never changed.
        EXPECT_EQ(sizeOf(icon), QSize(c.width, c.height));
        progress.finish();
    }
    EXPECT_EQ(chooser->filters.value(0), QStringLiteral("*.png *.bmp *.PNG *.BMP"));

    // A cancelled choice reads the list again; so does the cancel button.
    commands.calls.clear();
    controller.UpdateIcon(QStringLiteral("Fuel.csv"));
    click(controller.iconView(), "newIconButton");
    controller.UpdateIcon(QStringLiteral("Fuel.csv"));
    click(controller.iconView(), "cancelButton");
    EXPECT_EQ(commands.calls, (QStringList{QStringLiteral("getFiles"), QStringLiteral("getFiles")}));
}

// A picture takes seconds to decode, so the icon change sends it once it is prepared: not at all when the
// page was left meanwhile, again behind the wait view when the user retries a failed change. The folder of
// the copy sent last stays for the back end; any other is gone.
TEST_F(CsvControllerTest, AChosenIconIsSentOncePreparedAndNotAfterThePageWasLeft) {
    const QString icon = picture(tree.path(QStringLiteral("pc/Photo.png")), 400, 300);
    const auto iconFolders = [] {
        return QDir(systemTempFolder()).entryList({QStringLiteral("lorix-icon-*")}, QDir::Dirs).size();
    };
    const auto choose = [&] {
        controller.UpdateIcon(QStringLiteral("Fuel.csv"));
        chooser->answers = {icon};
        click(controller.iconView(), "newIconButton");
    };

    choose();
    controller.HideViews();
    EXPECT_EQ(worker->runAll(), 1);
    EXPECT_EQ(commands.calls, QStringList());
    EXPECT_TRUE(progress.operations.isEmpty());
    EXPECT_EQ(iconFolders(), 0);

    choose();
    worker->runAll();
    ASSERT_EQ(commands.calls.size(), 1);
    const QString first = commands.calls.at(0).section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(sizeOf(first), QSize(40, 25));
    EXPECT_EQ(iconFolders(), 1);

    // The back end failed and the user retries: the picture is prepared again.
    dialog.answers = {ViewResultRetry};
    progress.outcomes = {{-1, 1228}};
    progress.waitShown = 0;
    progress.finish();
    EXPECT_GE(progress.waitShown, 1);
    EXPECT_EQ(commands.calls.size(), 1);
    EXPECT_EQ(worker->runAll(), 1);
    ASSERT_EQ(commands.calls.size(), 2);
    const QString second = commands.calls.at(1).section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(commands.calls.at(1).section(QLatin1Char(' '), 2), QStringLiteral("as Fuel.csv"));
    EXPECT_EQ(sizeOf(second), QSize(40, 25));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(iconFolders(), 1);
}

// A row's icon is decoded on the worker, as an icon of the device, and shown once ready (a larger one as
// the device will show it), before the check's turn. A row let go before its icon was decoded costs no
// decode.
TEST_F(CsvControllerTest, ARowsIconShowsOnceDecodedAndARowGoneFirstCostsNoDecode) {
    const QString folder = drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/");
    picture(folder + QStringLiteral("Small.png"), 20, 10);
    const QString answer = QStringLiteral("<GetFilesResponse>") + file(QStringLiteral("Photo"), 1) +
                           file(QStringLiteral("Small"), 1) + QStringLiteral("</GetFilesResponse>");
    const auto shown = [this](int index) {
        return row(index)->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().size();
    };

    picture(folder + QStringLiteral("Photo.png"), 400, 300);
    list(answer);
    EXPECT_EQ(shown(0), QSize(0, 0));
    EXPECT_EQ(shown(1), QSize(0, 0));
    EXPECT_EQ(worker->waitingKinds(), std::vector<PictureKind>(3, PictureKind::DeviceIcon));
    worker->runOne();
    EXPECT_EQ(shown(0), QSize(40, 25));
    worker->runOne();
    EXPECT_EQ(shown(1), QSize(20, 10));
    EXPECT_EQ(sizeOf(folder + QStringLiteral("Photo.png")), QSize(400, 300));
    worker->runAll();
    EXPECT_EQ(sizeOf(folder + QStringLiteral("Photo.png")), QSize(40, 25));

    // Read again twice before the worker came to it: only the last list's row and check open the photo.
    picture(folder + QStringLiteral("Photo.png"), 400, 300);
    for (int read = 0; read < 2; ++read) {
        list(answer);
        // The rows are made with a turn of the event loop; a bounded number of turns, never a time.
        for (int turn = 0; turn < 100 && !row(0); ++turn)
            QCoreApplication::processEvents();
        ASSERT_NE(row(0), nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each read: a job for each row's icon and one for the check.
    EXPECT_EQ(worker->waiting(), 6);
    int opened = 0;
    OutsideFile::setCheckedHook([&opened](const QByteArray& name) {
        if (name.endsWith("Photo.png"))
            ++opened;
    });
    worker->runAll();
    OutsideFile::setCheckedHook(nullptr);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(shown(0), QSize(40, 25));
}

// A row's icon that its first look sets aside (a large picture) is decoded in a turn of its own, which no
// other row's first look waits behind, and shown as the device will show it. Leaving the page ends its
// visit: the icons that wait are neither decoded nor shown.
TEST_F(CsvControllerTest, AnIconSetAsideIsShownFromATurnOfItsOwnAndLeavingThePageDropsTheIconsWaiting) {
    const QString folder = drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/");
    picture(folder + QStringLiteral("Photo.png"), 2100, 2100);
    picture(folder + QStringLiteral("Small.png"), 20, 10);
    const QString answer = QStringLiteral("<GetFilesResponse>") + file(QStringLiteral("Photo"), 1) +
                           file(QStringLiteral("Small"), 1) + QStringLiteral("</GetFilesResponse>");
    const auto shown = [this](int index) {
        return row(index)->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().size();
    };
    list(answer);
    // The rows' first looks, and the check of the icons, which waits for nobody.
    EXPECT_EQ(worker->waitingSetAside(), (std::vector<bool>{false, false, true}));
    worker->runOne();
    EXPECT_EQ(shown(0), QSize(0, 0));
    EXPECT_EQ(worker->waitingSetAside(), (std::vector<bool>{false, true, true}));
    worker->runOne();
    EXPECT_EQ(shown(1), QSize(20, 10));
    worker->runAll();
    EXPECT_EQ(shown(0), QSize(40, 25));

    picture(folder + QStringLiteral("Photo.png"), 2100, 2100);
    list(answer);
    // The rows are made with a turn of the event loop; a bounded number of turns, never a time.
    for (int turn = 0; turn < 100 && worker->waiting() < 3; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(worker->waiting(), 3);
    controller.HideViews();
    EXPECT_EQ(worker->runAll(), 0);
    EXPECT_EQ(shown(1), QSize(0, 0));
    EXPECT_EQ(sizeOf(folder + QStringLiteral("Photo.png")), QSize(2100, 2100));
}

TEST_F(CsvControllerTest, AFileIsDeletedAfterTheQuestionAndAgainOnRetry) {
    list(QStringLiteral("<GetFilesResponse>") + file(QStringLiteral("Fuel &amp; Food"), 3) +
         QStringLiteral("</GetFilesResponse>"));
    commands.calls.clear();
    click(row(0), "deleteButton");
    DeleteBackupView* question = controller.deleteQuestion();
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->questionText(), "1559||You can delete the POIs '" +
                                            isolatedText(QStringLiteral("Fuel &amp; Food")) +
                                            "' from your device.");
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("okPushButton"))->text(),
              QStringLiteral("1560||Delete POIs"));
    dialog.answers = {ViewResultRetry, ViewResultCancel};
    progress.outcomes = {{-1, 1219}, {-1, 1219}};
    click(question, "okPushButton");
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(progress.operations.last().first, 23);
    QSignalSpy left(&controller, &CsvController::csvMainViewHidden);
    progress.finish();
    progress.finish();
    EXPECT_EQ(commands.calls, (QStringList{QStringLiteral("deleteFiles Fuel & Food"),
                                           QStringLiteral("deleteFiles Fuel & Food")}));
    EXPECT_EQ(left.count(), 1);
}

// A close of the program asked for during an operation on the POI files is kept for its end, and the flow
// holds before its next back-end run (the list read after it, the same operation again on a Retry of its
// failure or the overwrite the user agreed to; the failure is still shown) until the close's question is
// answered: Cancel, and the flow goes on as without a close; OK, and it starts nothing more, the page
// staying as the question's Cancel leaves it.
TEST_F(CsvControllerTest, ACloseKeptDuringAnOperationHoldsTheNextOneUntilItIsAnswered) {
    WorkAreaDouble work;
    KeptClose kept(&workArea, work, {&commands, &progress, &settings, &devices});
    using Runs = KeptCloseRuns<CsvController>;
    const auto make = [this] {
        auto own = std::make_unique<CsvController>(&workArea);
        own->init({&commands, &progress, &settings, &devices});
        return own;
    };
    // The page is never left.
    const auto stays = [](CsvController& own) -> std::function<void()> {
        auto left = std::make_shared<QSignalSpy>(&own, &CsvController::csvMainViewHidden);
        return [left] { EXPECT_EQ(left->count(), 0); };
    };
    const Runs runs{kept, commands, dialog, progress, make, stays};
    using Start = std::function<void(CsvController&)>;
    const Start importFile = [](CsvController& c) { c.CopyFileToDevice(QStringLiteral("/pc/Fuel.csv")); };
    const Start deleteFile = [](CsvController& c) { c.DeleteFile(QStringLiteral("Fuel")); };
    const Start defaultIcon = [](CsvController& c) { c.ChangeIconToDefault(); };
    const QString list = QStringLiteral("getFiles");
    const QString import = QStringLiteral("importFiles /pc/Fuel.csv keep");
    const QString remove = QStringLiteral("deleteFiles Fuel");
    const QString icon = QStringLiteral("addFile /opt/lorix/share/Lorix/pixmaps/grfx/MyPOIs.png as ");
    const Runs::Case cases[] = {
        {"an import that ends well", importFile, 0, ViewResultNone, {import, list}},
        {"an import, Retry", importFile, 1099, ViewResultRetry, {import, import}},
        {"an import, Cancel", importFile, 1099, ViewResultCancel, {import, list}},
        {"an import of a file the device has, OK",
         importFile,
         1203,
         ViewResultOk,
         {import, QStringLiteral("importFiles /pc/Fuel.csv overwrite")}},
        {"a deletion that ends well", deleteFile, 0, ViewResultNone, {remove, list}},
        {"a deletion, Retry", deleteFile, 1219, ViewResultRetry, {remove, remove}},
        {"an icon that ends well", defaultIcon, 0, ViewResultNone, {icon, list}},
        {"an icon, Retry", defaultIcon, 1099, ViewResultRetry, {icon, icon}},
    };
    runs.check(cases);
}

// A POI file whose name is not UTF-8 (Latin-1, as an older system writes it) comes in the back end's list
// with each such byte as a private-use character: the row, its icon and the delete question show the
// name as the user reads it, and the delete names the file as the device has it.
TEST_F(CsvControllerTest, APoiFileNamedInLatin1IsShownReadableAndDeletedByItsDeviceName) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(20, 10, QImage::Format_RGB32).save(&buffer, "PNG");
    const QByteArray folder = QFile::encodeName(drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/"));
    QDir().mkpath(QFile::decodeName(folder));
    const QByteArray icon = folder + "Stra\xDF"
                                     "e.png";
    const int descriptor = ::open(icon.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, png.constData(), static_cast<size_t>(png.size())), png.size());
    ::close(descriptor);
    const QString deviceName = QString::fromUtf16(u"Stra\uF7DFe");
    const QString readable = QString::fromUtf16(u"Stra\u00DFe");

    list(QStringLiteral("<GetFilesResponse>") + file(deviceName, 4) + QStringLiteral("</GetFilesResponse>"));
    ASSERT_EQ(controller.files().size(), 1);
    EXPECT_EQ(row(0)->findChild<QLabel*>(QStringLiteral("nameLabel"))->text(), readable);
    EXPECT_EQ(row(0)->accessibleName(), readable);
    worker->runAll();
    EXPECT_FALSE(row(0)->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull());

    commands.calls.clear();
    click(row(0), "deleteButton");
    EXPECT_EQ(
        controller.deleteQuestion()->questionText(),
        QStringLiteral("1559||You can delete the POIs '%1' from your device.").arg(isolatedText(readable)));
    click(controller.deleteQuestion(), "okPushButton");
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("deleteFiles ") + deviceName});
    // The temporary tree removes only names it can read.
    ::unlink(icon.constData());
}

TEST_F(CsvControllerTest, TheLimitMessageFollowsOnlyAnImportThatReachedIt) {
    const QString two = QStringLiteral("<GetFilesResponse MaxPois=\"0\" MaxPoiFiles=\"2\">") +
                        file(QStringLiteral("A"), 1) + file(QStringLiteral("B"), 1) +
                        QStringLiteral("</GetFilesResponse>");
    list(two);
    EXPECT_FALSE(controller.informationView()->isVisible());

    controller.CopyFileToDevice(QStringLiteral("/pc/B.csv"));
    progress.finish();
    answer(two);
    progress.finish();
    EXPECT_TRUE(controller.informationView()->isVisible());
    EXPECT_TRUE(infoText().startsWith(QStringLiteral("1758||"))) << infoText().toStdString();

    // Counted in POIs too; no limit when the device names none.
    controller.informationView()->closeView();
    controller.CopyFileToDevice(QStringLiteral("/pc/C.csv"));
    progress.finish();
    answer(QStringLiteral("<GetFilesResponse MaxPois=\"10\" MaxPoiFiles=\"40\">") +
           file(QStringLiteral("A"), 10) + QStringLiteral("</GetFilesResponse>"));
    progress.finish();
    EXPECT_TRUE(controller.informationView()->isVisible());
    controller.informationView()->closeView();
    controller.CopyFileToDevice(QStringLiteral("/pc/D.csv"));
    progress.finish();
    answer(QStringLiteral("<GetFilesResponse>") + file(QStringLiteral("A"), 99999) +
           QStringLiteral("</GetFilesResponse>"));
    progress.finish();
    EXPECT_FALSE(controller.informationView()->isVisible());
}

// The icons on the device are whatever the device holds under their names: a FIFO is neither waited for
// nor opened, a file that holds no picture (3 GiB of holes) is not read to its end, and one over the
// bounds of a device's icon (its file's size, a JPEG's scans) is not decoded; each shows as a file
// without an icon. A picture within them is reduced and shown.
TEST_F(CsvControllerTest, AnIconIsShownAndReducedWithinItsBoundsAndWhatIsNoPictureShowsNone) {
    const QString folder = drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/");
    const qint64 oldLimit = qint64(2) << 20;
    picture(folder + QStringLiteral("Fits.png"), 40, 25);
    // Pictures padded behind their end.
    QFile::resize(picture(folder + QStringLiteral("At.png"), 400, 100), oldLimit);
    QFile::resize(picture(folder + QStringLiteral("Over.png"), 400, 100), oldLimit + 1);
    QFile::resize(picture(folder + QStringLiteral("Huge.png"), 400, 100), qint64(3) << 30);
    QFile scans(folder + QStringLiteral("Scans.png"));
    ASSERT_TRUE(scans.open(QIODevice::WriteOnly));
    scans.write(jpegWithScans(filledPicture(400, 100), 33));
    scans.close();
    QFile(folder + QStringLiteral("Holes.png")).open(QIODevice::WriteOnly);
    QFile::resize(folder + QStringLiteral("Holes.png"), qint64(3) << 30);
    ScratchFifo fifo(folder + QStringLiteral("Fifo.png"));
    ASSERT_TRUE(fifo.ok());
    const struct {
        const char* name;
        bool shown;
        qint64 sizeAfter; // -1: reduced
    } icons[] = {
        {"Fits", true, QFileInfo(folder + QStringLiteral("Fits.png")).size()},
        {"At", true, -1},
        {"Over", true, -1},
        {"Huge", false, qint64(3) << 30},
        {"Scans", false, QFileInfo(folder + QStringLiteral("Scans.png")).size()},
        {"Holes", false, qint64(3) << 30},
        {"Fifo", false, 0},
    };
    QString answer = QStringLiteral("<GetFilesResponse>");
    for (const auto& icon : icons)
        answer += file(QLatin1String(icon.name), 1);
    list(answer + QStringLiteral("</GetFilesResponse>"));
    ASSERT_EQ(rows().size(), 7);
    worker->runAll();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(icons[i].name);
        const QPixmap shown = row(i)->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap();
        EXPECT_EQ(!shown.isNull(), icons[i].shown);
        if (icons[i].shown) {
            EXPECT_EQ(shown.size(), QSize(40, 25));
        }
        const QString icon = folder + QLatin1String(icons[i].name) + QStringLiteral(".png");
        if (icons[i].sizeAfter < 0) {
            EXPECT_EQ(sizeOf(icon), QSize(40, 25));
        } else {
            EXPECT_EQ(QFileInfo(icon).size(), icons[i].sizeAfter);
        }
    }
    EXPECT_FALSE(fifo.opened());
}

// ---- long lists ----

QString poiName(int index) {
    return QStringLiteral("Places %1").arg(index, 5, 10, QLatin1Char('0'));
}

QString poiDate(int index) {
    return QStringLiteral("2026-11-%1").arg(1 + index % 28);
}

// A list that is read over several turns of the event loop shows once it is whole; a bounded number
// of turns, never a time.
bool shownAfterTurns(QWidget* page) {
    for (int turn = 0; turn < 10000 && !page->isVisible(); ++turn)
        QCoreApplication::processEvents();
    return page->isVisible();
}

struct PoiListSize {
    const char* what;
    int files;
};

void PrintTo(const PoiListSize& size, std::ostream* out) {
    *out << size.what;
}

class CsvLongListTest : public CsvControllerTest, public ::testing::WithParamInterface<PoiListSize> {};

// Every POI file of the answer has its row in answer order, made as it comes into view: the first, a
// middle one and the last show their name, count and date and report their own name, a click on a row
// selects nothing, and the rows kept made stay about the view's own.
TEST_P(CsvLongListTest, EveryPoiFileHasItsRowInOrder) {
    const int count = GetParam().files;
    QString answer = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetFilesResponse>\n");
    for (int i = 0; i < count; ++i)
        answer += QStringLiteral(
                      "    <File nr=\"%1\">\n        <FileName CreationDate=\"%2\">E:/ZORIVAN/MyPOIs/%3.csv"
                      "</FileName>\n    </File>\n")
                      .arg(QString::number(i % 97), poiDate(i), poiName(i));
    answer += QStringLiteral("</GetFilesResponse>\n");
    list(answer);
    CsvMainView* page = controller.mainView();
    ASSERT_TRUE(shownAfterTurns(page));
    QListWidget* files = page->fileList();
    ASSERT_EQ(files->count(), count);
    ASSERT_EQ(controller.files().size(), count);
    EXPECT_EQ(files->selectionMode(), QAbstractItemView::NoSelection);

    QSignalSpy iconChange(page, &CsvMainView::updateIconSelected);
    for (const int index : {0, count / 2, count - 1}) {
        SCOPED_TRACE(index);
        files->scrollToItem(files->item(index));
        // The rows where the list has scrolled come with the next turn of the event loop.
        QCoreApplication::processEvents();
        CsvComponent* shown = row(index);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name(), poiName(index));
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("poiNoLabel"))->text(),
                  QString::number(index % 97) + QStringLiteral(" 1564||POIs"));
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("dateLabel"))->text(), poiDate(index));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(files->viewport()->rect().intersects(shown->geometry()));

        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(files->selectedItems().isEmpty());
        click(shown, "changeButton");
        ASSERT_EQ(iconChange.count(), 1);
        EXPECT_EQ(iconChange.takeFirst().value(0).toString(), poiName(index) + QStringLiteral(".csv"));
        EXPECT_TRUE(controller.iconView()->isVisible());
        controller.iconView()->hide();
        click(shown, "deleteButton");
        EXPECT_TRUE(controller.deleteQuestion()->isVisible());
        EXPECT_EQ(controller.deleteQuestion()->questionText(),
                  QStringLiteral("1559||You can delete the POIs '%1' from your device.")
                      .arg(isolatedText(poiName(index))));
        controller.deleteQuestion()->hide();
    }
    // A row out of reach is let go: what is made stays about one view's worth whatever the list holds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(files->viewport()->findChildren<CsvComponent*>().size(), 40);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CsvLongListTest,
                         ::testing::Values(PoiListSize{"One", 1}, PoiListSize{"AboutAView", 12},
                                           PoiListSize{"MoreThanASlice", 400},
                                           PoiListSize{"FullFolder", 20000}),
                         [](const ::testing::TestParamInfo<PoiListSize>& size) {
                             return std::string(size.param.what);
                         });

} // namespace
} // namespace ZorivanLorix
