// The real Lorix program on the X server of xvfb-run against the stand-in account server and a simulated
// device, started with a route file and then with a contact file from the web as its argument: the
// route lands in the device's routes folder byte for byte, the contact lines are merged into the
// device's contacts file, and each run ends with the success page.
#include <gtest/gtest.h>

#include <QDir>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(TransferJourney, ARouteAndAContactFileGivenToTheProgramGoOntoTheDevice) {
    ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    SettingsTestTree tree;
    fillProgramTree(tree, server.port());
    SimulatedDrives drives(tree);
    installDevice(drives.internal());
    ignoreOtherPrograms(tree);
    writeDriveFile(drives.internal() + QStringLiteral("/ZORIVAN/Contacts/lorixcontacts.txt"),
                   "[PluginVersion=1.0.0]\nAnna;Berlin");
    tree.write(QStringLiteral("downloads/Weekend trip.a.LorixRoute"), QByteArray("route\x00bytes", 11));
    tree.write(QStringLiteral("downloads/friends.lorixcontact"), "Anna;Berlin\r\nBen;Rome\r\n");

    const struct {
        const char* file;
        const char* onDevice;
        QByteArray expected;
    } runs[] = {
        {"downloads/Weekend trip.a.LorixRoute", "ZORIVAN/Routes/Weekend trip.a.LorixRoute",
         QByteArray("route\x00bytes", 11)},
        {"downloads/friends.lorixcontact", "ZORIVAN/Contacts/lorixcontacts.txt",
         "[PluginVersion=1.0.0]\nAnna;Berlin\nBen;Rome"},
    };
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    for (const auto& run : runs) {
        SCOPED_TRACE(run.file);
        Program program(tree, journeyDisplay(), {tree.path(QLatin1String(run.file))});
        const QString target = drives.internal() + QLatin1Char('/') + QLatin1String(run.onDevice);
        EXPECT_TRUE(program.waitForLog("ZorivanLorix::GeneralConfirmationView shown"))
            << program.log().toStdString();
        EXPECT_EQ(readAll(target), run.expected);
        EXPECT_EQ(program.count("ZorivanLorix::ErrorHandlerView shown"), 0) << program.log().toStdString();
        program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/transfer-") +
                           QFileInfo(QLatin1String(run.file)).completeSuffix() + QStringLiteral(".png"));
        EXPECT_TRUE(program.running());
    }
}

} // namespace
} // namespace ZorivanLorix
