// The start-up and shutdown of the user-interaction manager in a program tree of its own, its
// critical-error end, and the real program reaching its welcome page against the stand-in server.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <csignal>

#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestorePage.h"
#include "gui/controllers/restore/DeviceRestoreSequencer.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "platform/Platform.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

const QString kWorkFolderName = kShellWorkFolderName;

QString segmentPath() {
    return QStringLiteral("/dev/shm") +
           QString::fromStdString(platform::segmentObjectName(kWorkFolderName.toStdString()));
}

QStringList menuTexts(const LorixMainWindow& window) {
    QStringList texts;
    for (QAction* menu : window.menuBar()->actions()) {
        texts << menu->text();
        for (QAction* entry : menu->menu()->actions()) {
            if (!entry->isSeparator())
                texts << entry->text();
        }
    }
    return texts;
}

TEST(UserInteractionManagerTest, StartsOnTheWelcomePageAndEndsRemovingTheSegmentButNotTheWorkFolder) {
    SettingsTestTree tree;
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("103"));
    fillProgramTree(tree, server.port());
    tree.write(QStringLiteral("tmp/ZORIVANLorix_tmp/leftover/old.xml"), "<old/>");

    UserInteractionManager* manager =
        UserInteractionManager::instance(englishTranslators(tree), nullptr, kWorkFolderName, nullptr);
    EXPECT_EQ(UserInteractionManager::instance(nullptr, nullptr, QStringLiteral("other"), "other"), manager);
    ASSERT_TRUE(manager->init());
    settle(*manager);
    // A start that ends on the welcome page leaves nothing busy.
    EXPECT_EQ(ShellProbe::disabledButtonsCount(*manager), 0);

    LorixMainWindow* window = ShellProbe::mainWindow(*manager);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lorix"));
    EXPECT_EQ(window->size(), QSize(780, 512)); // the offscreen desktop is narrower than 1020
    // The designed menus and entries, in their order and with their texts; a page added later may bring
    // an entry of its own between them.
    const QStringList designed = QStringLiteral(
        "File|Recorded tracks (.kml)|POI-Manager (CSV)|Import Contacts|Web 2 PND|MyZorivan Login|Logout|"
        "Settings|Exit|Shop|Lorix Shop|Updates && Downloads|Update ZORIVAN Lorix|Update My Device|"
        "Download Maps && Services|My ZORIVAN device|Change ZORIVAN Device|My System|Change Device Name|"
        "Register New Device|Manual|Safely remove device|Backup && Restore|Factory Reset|Help|"
        "Give feedback|About ZORIVAN Lorix").split(QLatin1Char('|'));
    const QStringList shown = menuTexts(*window);
    qsizetype next = 0;
    for (const QString& text : shown) {
        if (next < designed.size() && text == designed[next])
            ++next;
    }
    EXPECT_EQ(next, designed.size()) << "missing or out of order: " << designed.value(next).toStdString()
                                     << " in " << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("actionManage_KML_Files"))->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("actionManual"))->isEnabled());

    const ShellViews& views = ShellProbe::views(*manager);
    EXPECT_TRUE(views.welcome->isVisible());
    EXPECT_EQ(views.welcome->parentWidget(), ShellProbe::views(*manager).workArea);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("header"))->findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Welcome"));
    EXPECT_EQ(views.generalInfo->findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Select the function you want."));
    EXPECT_FALSE(views.languageSelection->isVisible());
    EXPECT_FALSE(views.waitView->isVisible());

    // While it runs: the segment, and a work folder emptied at the end of the start.
    EXPECT_TRUE(QFile::exists(segmentPath()));
    const QString workFolder = tree.path(QStringLiteral("tmp/ZORIVANLorix_tmp"));
    EXPECT_TRUE(QDir(workFolder).exists());
    EXPECT_FALSE(QFile::exists(workFolder + QStringLiteral("/leftover")));
    tree.write(QStringLiteral("tmp/ZORIVANLorix_tmp/status.xml"), "<LorixCLI/>");

    // For a look at the page as users see it: the window at its designed size.
    window->resize(1020, 720);
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    EXPECT_TRUE(window->grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/welcome.png")));
    // The information panel in its column: every text fits its widget and no two of them overlap.
    QWidget* panel = window->findChild<QWidget*>(QStringLiteral("InformationView"));
    ASSERT_TRUE(panel);
    QList<QRect> taken;
    for (const char* name : {"labelHeader", "accountButton", "deviceButton"}) {
        SCOPED_TRACE(name);
        auto* widget = panel->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(widget);
        auto* label = qobject_cast<QLabel*>(widget);
        const QString text = label ? label->text() : qobject_cast<QPushButton*>(widget)->text();
        const QRect needed = widget->fontMetrics().boundingRect(text);
        EXPECT_LE(needed.width(), widget->contentsRect().width());
        EXPECT_LE(widget->fontMetrics().height(), widget->height());
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        for (const QRect& other : taken)
            EXPECT_FALSE(place.intersects(other));
        taken << place;
    }

    // The device-restore workflow's pages are the work area's, and its reset hides them.
    auto* restorePage = dynamic_cast<DeviceRestorePage*>(ShellProbe::menuTable(*manager).page(MenuChoice::DeviceRestore));
    ASSERT_TRUE(restorePage);
    DeviceRestoreSequencer* restore = restorePage->sequencer();
    restore->Run();
    QWidget* connectPage = static_cast<DeviceDetectionController*>(restore->firstStep())->messageView();
    EXPECT_EQ(connectPage->parentWidget(), ShellProbe::views(*manager).workArea);
    EXPECT_TRUE(connectPage->isVisible());
    manager->hideAllPages();
    EXPECT_FALSE(connectPage->isVisible());

    // A view the factory made lives on past the window: it is deleted once, with the window.
    boost::shared_ptr<IView> view = ViewFactory::instance()->createErrorHandlerView();
    QPointer<QWidget> viewWidget = dynamic_cast<QWidget*>(view.get());
    ASSERT_TRUE(viewWidget);
    EXPECT_EQ(viewWidget->parentWidget(), ShellProbe::views(*manager).workArea);
    int destroyed = 0;
    QObject::connect(viewWidget.data(), &QObject::destroyed, [&destroyed]() { ++destroyed; });

    UserInteractionManager::destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forgetTheGoneShell();
    EXPECT_EQ(destroyed, 1);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyed, 1);

    EXPECT_FALSE(QFile::exists(segmentPath()));
    EXPECT_TRUE(QFile::exists(workFolder + QStringLiteral("/status.xml")));
}

// In the child of a death test: a settings file that can be neither read nor written, the error
// dialog answered as soon as it shows.
void startWithBrokenSettings(int serverPort) {
    SettingsTestTree tree;
    fillProgramTree(tree, serverPort);
    QFile::remove(tree.userSettingsPath());
    QDir().mkpath(tree.userSettingsPath()); // a folder where the file should be
    auto* answer = new QTimer;
    QObject::connect(answer, &QTimer::timeout, [answer]() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<ErrorHandlerView*>(widget);
            if (dialog && dialog->isVisible()) {
                std::fprintf(stderr, "error dialog shown\n");
                answer->stop();
                dialog->abort();
            }
        }
    });
    answer->start(20);
    UserInteractionManager::instance(englishTranslators(tree), nullptr, kWorkFolderName, nullptr)->init();
    std::fprintf(stderr, "init returned\n");
    std::exit(0);
}

TEST(UserInteractionManagerDeathTest, ABrokenSettingsFileReportsCG2008ShowsTheErrorAndEndsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: it reaches the parent's server through the
    // environment it inherits.
    std::unique_ptr<AccountServerFixture> server;
    const int port = deathTestServerPort(server);
    EXPECT_EXIT(startWithBrokenSettings(port), ::testing::ExitedWithCode(1), "error dialog shown");
    qunsetenv("LORIX_TEST_SERVER_PORT");

    const QStringList events = clientEvents(*server, QStringLiteral("resultCode|eventKey|fileName"));
    // The store's own failure reports itself first; the start's report comes last.
    ASSERT_FALSE(events.isEmpty());
    // The protocol carries the file name in base64.
    const QString fileName = QString::fromLatin1(QByteArray("Critical exception at initialization!").toBase64());
    EXPECT_EQ(events.last(), "eventKey=LORIX_GUI,fileName=" + fileName + ",resultCode=CG2008")
        << qPrintable(events.join(" / "));
}

} // namespace
} // namespace ZorivanLorix
