// The content installation through the whole manager (its own command manager and progress monitor)
// against the stand-in account server and a scripted back end that ends the way a device that stopped
// taking writes ends an installation: status 7, exit code 1234, process exit code 1. The user sees the
// back end's error, the server hears the outcome, and Retry waits for the device to be connected again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "gui/controllers/download/DownloadContentController.h"
#include "gui/controllers/download/DownloadPage.h"
#include "gui/core/BackendStatusRecord.h"
#include "gui/core/IStatusProgress.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ViewTesting.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

TEST(DownloadInstallationRunTest, ADeviceThatStoppedTakingWritesIsReportedAndRetriedAfterItsReconnection) {
    ShellFixture shell;
    fillProgramTree(shell.tree, shell.server.port());
    // Signed in at the start with the saved account.
    QByteArray settings = shell.tree.read(shell.tree.userSettingsPath());
    settings.replace("<myZorivan><user/><pw/></myZorivan>",
                     "<myZorivan><user>" + AccountServerFixture::kTestEmail.toUtf8().toBase64() + "</user><pw>" +
                         AccountServerFixture::kTestPassword.toUtf8().toBase64() + "</pw></myZorivan>");
    shell.tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    QFile::remove(shell.tree.path(QStringLiteral("bin/LorixCLI")));
    ASSERT_TRUE(
        QFile::link(QStringLiteral(LORIX_FAKE_BACKEND), shell.tree.path(QStringLiteral("bin/LorixCLI"))));
    const QByteArray failure = "write <LorixCLI><stat>7</stat><exitCode>1234</exitCode></LorixCLI>\n";
    shell.tree.write(QStringLiteral("script"), failure + "exit 1\n");
    shell.tree.set("LORIX_FAKE_BACKEND_SCRIPT", shell.tree.path(QStringLiteral("script")));
    // From the installation on, the back end holds its end status at a gate until the monitor has read it
    // from the running back end.
    const QString gate = shell.tree.path(QStringLiteral("gate-status-read"));
    shell.tree.write(QStringLiteral("held-script"), failure + "await " + gate.toUtf8() + "\nexit 1\n");
    PayloadItem europe{QStringLiteral("C100"), QStringLiteral("Europe")};
    europe.packages = {{"P1", "europe_map", "true", 4096}};
    shell.server.setCommand(QStringLiteral("getContentList"),
                            QJsonObject{{QStringLiteral("payload"), contentListPayload({europe})}});
    shell.server.setCommand(QStringLiteral("checkMapVersion"), serverResult("101"));
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    auto* page = dynamic_cast<DownloadPage*>(ShellProbe::menuTable(manager).page(MenuChoice::DownloadContent));
    ASSERT_TRUE(page);
    DownloadContentController* download = page->controller();
    ErrorDialogDouble dialog;
    dialog.answers = {ViewResultRetry};

    download->RunDownloadProcess();
    ASSERT_TRUE(QTest::qWaitFor([download]() { return !download->contentList().items.isEmpty(); }, 30000));
    download->RequestContentUrl_slot(QStringLiteral("C100"), {QStringLiteral("P1")});
    SelectDownloadView* selected = ShellProbe::views(manager).selectDownload;
    ASSERT_TRUE(QTest::qWaitFor([selected]() { return selected->isVisible(); }, 30000));
    shell.tree.set("LORIX_FAKE_BACKEND_SCRIPT", shell.tree.path(QStringLiteral("held-script")));
    // The monitor reads the segment as it starts following an operation: from then on its record is the
    // installation's, not the start's device read's.
    IStatusProgress* monitor = IStatusProgress::instance();
    bool following = false;
    const QMetaObject::Connection started =
        QObject::connect(monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal,
                         [&following]() { following = true; });
    child<QPushButton>(*selected, "next")->click();
    BackendStatusRecord status;
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            monitor->getBackendStatus(status);
            return following && status.stat == 7;
        },
        60000));
    QObject::disconnect(started);
    shell.tree.write(QStringLiteral("gate-status-read"), QByteArray());
    GeneralConfirmationView* reconnect = download->confirmationView();
    ASSERT_TRUE(QTest::qWaitFor([reconnect]() { return reconnect->isVisible(); }, 60000))
        << dialog.shown.join(',').toStdString();

    // The back end's error first; the device read after every installation then finds no device here.
    ASSERT_FALSE(dialog.shown.isEmpty());
    EXPECT_EQ(dialog.shown.first(), QStringLiteral("CB1234"));
    EXPECT_EQ(labelText(*reconnect, "confirmationMessageLabel"),
              QStringLiteral("Please make sure you have reconnected the device and then press retry!"));
    EXPECT_FALSE(download->resultPage()->isVisible());
    const QStringList events = clientEvents(shell.server, QStringLiteral("eventKey|resultCode|contentItemID"));
    EXPECT_TRUE(events.contains(QStringLiteral("contentItemID=C100,eventKey=DOWNLOAD_PACKAGE,resultCode=CB1234")))
        << events.join('|').toStdString();
    // The window's controls come back once the operation's end is handled.
    EXPECT_TRUE(QTest::qWaitFor([&manager]() { return ShellProbe::disabledButtonsCount(manager) == 0; }, 10000))
        << ShellProbe::disabledButtonsCount(manager);
}

} // namespace
} // namespace ZorivanLorix
