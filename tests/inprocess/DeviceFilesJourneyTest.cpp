// The device's files as a user handles them: the user-interaction manager in process with the built
// LorixCLI on a simulated device, against the stand-in account server, with the file choices answered
// by the test. A route and a contact file from the web go onto the device; recorded tracks are copied
// to the device (replacing one after the question), to the PC and deleted; POI files are listed (their
// oversized icon reduced on the device), copied with and without an icon, and deleted.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "gui/controllers/kml/KmlPage.h"
#include "gui/core/IsolatedText.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/kml/KmlComponentView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

constexpr int kFilesPatienceMs = 60000;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void picture(const QString& path, int width, int height) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(path);
}

class DeviceFilesJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell.server.setScenario(QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                                             {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
                                             {QStringLiteral("displayNames"), true}});
        fillProgramTree(shell.tree, shell.server.port());
        drives.reset(new SimulatedDrives(shell.tree));
        SimulatedDevice device;
        device.version = QStringLiteral("7.6.0");
        installDevice(drives->internal(), device);
        QDir().mkpath(drives->internal() + QStringLiteral("/ZORIVAN/Tracks"));
    }
    const ShellViews& views() const { return ShellProbe::views(*shell.manager); }
    // The recorded-tracks feature, which owns its views.
    KmlPage& tracks() const {
        return *dynamic_cast<KmlPage*>(ShellProbe::menuTable(*shell.manager).page(MenuChoice::KmlFiles));
    }
    QString pc(const QString& relative) const { return shell.tree.path(QStringLiteral("pc/")) + relative; }
    QString device(const QString& relative) const { return drives->internal() + QLatin1Char('/') + relative; }
    // A file the back end copied onto the device: on the card while it has room, else internally.
    QString copied(const QString& relative) const {
        const QString onCard = drives->card() + QLatin1Char('/') + relative;
        return QFile::exists(onCard) ? onCard : device(relative);
    }

    // A menu entry of the main window, once the device allows it.
    void choose(const char* name) {
        auto* action = ShellProbe::mainWindow(*shell.manager)->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(QTest::qWaitFor([action]() { return action->isEnabled(); }, kFilesPatienceMs)) << name;
        action->trigger();
    }
    static void click(QWidget* parent, const char* name) { clickWhenShown(parent, name, kFilesPatienceMs); }
    static QString messageOf(QWidget* page) {
        return page->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))->text();
    }
    // The list once it holds that many rows and the back end's run is over.
    bool rowsShown(QWidget* page, QListWidget* list, int count) {
        const bool shown = QTest::qWaitFor(
            [&]() { return page->isVisible() && list->count() == count && !views().waitView->isVisible(); },
            kFilesPatienceMs);
        QCoreApplication::processEvents();
        return shown;
    }

    // The POI manager's own header and panel text, whatever dialog or page came between.
    void expectPoiManagerHeader() const {
        EXPECT_EQ(views().header->title(), QStringLiteral("POI-Manager (CSV)"));
        EXPECT_TRUE(
            views().generalInfo->text().startsWith(QStringLiteral("You can import csv to your ZORIVAN")))
            << views().generalInfo->text().toStdString();
    }

    ShellFixture shell;
    std::unique_ptr<SimulatedDrives> drives;
    RegisteredFileChooser chooser;
};

TEST_F(DeviceFilesJourneyTest, ARouteAndAContactFileFromTheWebGoOntoTheDevice) {
    ASSERT_TRUE(shell.start());
    DialogWatch dialogs;
    writeDriveFile(pc(QStringLiteral("Trip.LorixRoute")), "route bytes\r\n");
    writeDriveFile(pc(QStringLiteral("friends.lorixcontact")), "Anna;Berlin\r\n\r\nBen;Rome\n");

    // The hidden menu entry's own road (its action is tested with the menus).
    chooser->answers = {pc(QStringLiteral("Trip.LorixRoute"))};
    Q_EMIT ShellProbe::mainWindow(*shell.manager)->web2Pnd();
    GeneralConfirmationView* message = views().thirdConfirmation;
    ASSERT_TRUE(QTest::qWaitFor([message]() { return message->isVisible(); }, kFilesPatienceMs))
        << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messageOf(message).startsWith(QStringLiteral("The data have been successfully transferred.")))
        << messageOf(message).toStdString();
    EXPECT_EQ(readAll(device(QStringLiteral("ZORIVAN/Routes/Trip.LorixRoute"))),
              QByteArray("route bytes\r\n"));
    EXPECT_EQ(chooser->filters, QStringList{QStringLiteral("*.lorixroute *.lorixcontact")});
    click(message, "returnButton");

    chooser->answers = {pc(QStringLiteral("friends.lorixcontact"))};
    Q_EMIT ShellProbe::mainWindow(*shell.manager)->web2Pnd();
    ASSERT_TRUE(QTest::qWaitFor([message]() { return message->isVisible(); }, kFilesPatienceMs));
    EXPECT_EQ(readAll(device(QStringLiteral("ZORIVAN/Contacts/lorixcontacts.txt"))),
              QByteArray("[PluginVersion=1.0.0]\nAnna;Berlin\nBen;Rome"));
    EXPECT_EQ(dialogs.descriptions, QStringList());
}

TEST_F(DeviceFilesJourneyTest, TracksAreCopiedBothWaysReplacedAfterTheQuestionAndDeleted) {
    writeDriveFile(device(QStringLiteral("ZORIVAN/Tracks/morning.kml")), "<kml>morning</kml>");
    ASSERT_TRUE(shell.start());
    DialogWatch dialogs;
    choose("actionManage_KML_Files");
    KmlManagerView* page = tracks().view();
    QListWidget* list = page->trackList();
    ASSERT_TRUE(rowsShown(page, list, 1)) << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(views().generalInfo->text().endsWith(QStringLiteral("GoogleEarth®.")))
        << views().generalInfo->text().toStdString();
    auto row = [list](int index) {
        return qobject_cast<KmlComponentView*>(list->itemWidget(list->item(index)));
    };
    EXPECT_EQ(row(0)->name(), QStringLiteral("morning.kml"));

    // From the PC to the device.
    writeDriveFile(pc(QStringLiteral("evening.kml")), "<kml>evening</kml>");
    chooser->answers = {pc(QStringLiteral("evening.kml"))};
    click(page, "copyToDevice");
    ASSERT_TRUE(rowsShown(page, list, 2));
    EXPECT_EQ(readAll(copied(QStringLiteral("ZORIVAN/Tracks/evening.kml"))),
              QByteArray("<kml>evening</kml>"));

    // The same name again: replaced once the user agrees.
    writeDriveFile(pc(QStringLiteral("again/evening.kml")), "<kml>evening 2</kml>");
    chooser->answers = {pc(QStringLiteral("again/evening.kml"))};
    click(page, "copyToDevice");
    IQuestionView* question = tracks().overwriteQuestion();
    ASSERT_TRUE(
        QTest::qWaitFor([question]() { return question->questionWidget()->isVisible(); }, kFilesPatienceMs));
    EXPECT_EQ(static_cast<DeleteBackupView*>(question)->questionText(),
              "A file '" + isolatedText(QStringLiteral("evening.kml")) +
                  "' already exists on the ZORIVAN device. Do you want to overwrite this file?");
    click(question->questionWidget(), "okPushButton");
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            return readAll(copied(QStringLiteral("ZORIVAN/Tracks/evening.kml"))) == "<kml>evening 2</kml>";
        },
        kFilesPatienceMs));
    ASSERT_TRUE(rowsShown(page, list, 2));

    // From the device to the PC.
    QDir().mkpath(pc(QStringLiteral("export")));
    chooser->answers = {pc(QStringLiteral("export"))};
    click(row(1), "copyKMLButton");
    GeneralConfirmationView* message = views().confirmation;
    ASSERT_TRUE(QTest::qWaitFor([message]() { return message->isVisible(); }, kFilesPatienceMs));
    EXPECT_EQ(messageOf(message), QStringLiteral("Copying completed successfully."));
    EXPECT_EQ(readAll(pc(QStringLiteral("export/morning.kml"))), QByteArray("<kml>morning</kml>"));
    click(message, "returnButton");

    // Deleted after the view's own question.
    ASSERT_TRUE(rowsShown(page, list, 2));
    click(row(1), "deleteButton");
    IQuestionView* deleteQuestion = tracks().deleteQuestion();
    ASSERT_TRUE(deleteQuestion->questionWidget()->isVisible());
    click(deleteQuestion->questionWidget(), "okPushButton");
    ASSERT_TRUE(rowsShown(page, list, 1));
    EXPECT_FALSE(QFile::exists(device(QStringLiteral("ZORIVAN/Tracks/morning.kml"))));
    EXPECT_EQ(row(0)->name(), QStringLiteral("evening.kml"));
    EXPECT_EQ(dialogs.descriptions, QStringList());
}

TEST_F(DeviceFilesJourneyTest, PoiFilesAreListedCopiedWithTheirIconAndDeleted) {
    writeDriveFile(device(QStringLiteral("ZORIVAN/MyPOIs/Fuel.csv")), "1;2;a\n3;4;b\n");
    picture(device(QStringLiteral("ZORIVAN/MyPOIs/Fuel.png")), 400, 100);
    writeDriveFile(device(QStringLiteral("ZORIVAN/Settings/ApplicationSettings.xml")),
                   "<Settings><UserPois><MyPois><MaxPois>1000</MaxPois><MaxPoiFiles>2</MaxPoiFiles></MyPois>"
                   "</UserPois></Settings>");
    ASSERT_TRUE(shell.start());
    DialogWatch dialogs;
    choose("actionFile_manager");
    QWidget* main = ShellProbe::mainWindow(*shell.manager)->findChild<CsvMainView*>(QStringLiteral("CsvMainView"));
    ASSERT_NE(main, nullptr);
    auto* page = static_cast<CsvMainView*>(main);
    QListWidget* list = page->fileList();
    ASSERT_TRUE(rowsShown(page, list, 1)) << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    auto row = [list](int index) { return qobject_cast<CsvComponent*>(list->itemWidget(list->item(index))); };
    EXPECT_EQ(row(0)->name(), QStringLiteral("Fuel"));
    EXPECT_EQ(row(0)->findChild<QLabel*>(QStringLiteral("poiNoLabel"))->text(), QStringLiteral("2 POIs"));
    // The device shows icons of 40 x 25 at most: its own is reduced once the list is shown.
    const QString icon = device(QStringLiteral("ZORIVAN/MyPOIs/Fuel.png"));
    EXPECT_TRUE(QTest::qWaitFor([&icon]() { return QImage(icon).size() == QSize(40, 25); }, kFilesPatienceMs))
        << QImage(icon).width() << " x " << QImage(icon).height();
    expectPoiManagerHeader();

    // A file with its icon: the second file reaches the device's limit, and the user is told.
    writeDriveFile(pc(QStringLiteral("Food.csv")), "5;6;c\n");
    picture(pc(QStringLiteral("Food.png")), 20, 20);
    chooser->answers = {pc(QStringLiteral("Food.csv"))};
    click(page, "copyButton");
    ASSERT_TRUE(rowsShown(page, list, 2)) << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readAll(copied(QStringLiteral("ZORIVAN/MyPOIs/Food.csv"))), QByteArray("5;6;c\n"));
    const auto notes = ShellProbe::mainWindow(*shell.manager)->findChildren<GeneralConfirmationView*>();
    bool limitShown = false;
    for (GeneralConfirmationView* view : notes)
        limitShown =
            limitShown || (view->isVisible() && messageOf(view).contains(QStringLiteral("maximum number")));
    EXPECT_TRUE(limitShown);

    // Deleted after the question.
    click(row(1), "deleteButton");
    const auto questions = ShellProbe::mainWindow(*shell.manager)->findChildren<DeleteBackupView*>();
    DeleteBackupView* question = nullptr;
    for (DeleteBackupView* candidate : questions)
        question = candidate->isVisible() ? candidate : question;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->questionText(),
              "You can delete the POIs '" + isolatedText(QStringLiteral("Food")) + "' from your device.");
    click(question, "okPushButton");
    ASSERT_TRUE(rowsShown(page, list, 1));
    EXPECT_FALSE(QFile::exists(copied(QStringLiteral("ZORIVAN/MyPOIs/Food.csv"))));

    // A file without an icon: the user must choose one, here the default.
    writeDriveFile(pc(QStringLiteral("plain/Park.csv")), "7;8;d\n");
    chooser->answers = {pc(QStringLiteral("plain/Park.csv"))};
    click(page, "copyButton");
    auto* iconView = ShellProbe::mainWindow(*shell.manager)->findChild<CsvIconChangeView*>();
    ASSERT_TRUE(QTest::qWaitFor([iconView]() { return iconView->isVisible(); }, kFilesPatienceMs))
        << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(iconView->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->isVisible());
    click(iconView, "defaultIconButton");
    ASSERT_TRUE(rowsShown(page, list, 2)) << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readAll(copied(QStringLiteral("ZORIVAN/MyPOIs/Park.png"))),
              readAll(shell.tree.path(QStringLiteral("share/Lorix/pixmaps/grfx/MyPOIs.png"))));
    expectPoiManagerHeader();

    // A new icon of the user's for a listed file, through the icon chooser and the file dialog.
    picture(pc(QStringLiteral("icons/Flag.png")), 30, 20);
    chooser->answers = {pc(QStringLiteral("icons/Flag.png"))};
    click(row(0), "changeButton");
    ASSERT_TRUE(QTest::qWaitFor([iconView]() { return iconView->isVisible(); }, kFilesPatienceMs));
    click(iconView, "newIconButton");
    ASSERT_TRUE(rowsShown(page, list, 2)) << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    expectPoiManagerHeader();
    EXPECT_EQ(dialogs.descriptions, QStringList());
}

} // namespace
} // namespace ZorivanLorix
