// The real Lorix program on the X server of xvfb-run, started with a crafted start document and with a crafted
// pending-action file at the root of the simulated device (each about 1 MB of 150,000 nested elements):
// the program shows its window at once, reports the device's file as an unfinished operation and removes
// it, so the next start does not meet it again.
#include <gtest/gtest.h>

#include "gui/core/Constants.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

QByteArray deeplyNested(const QByteArray& root, const QByteArray& head) {
    return "<" + root + ">" + head + QByteArray("<a>").repeated(150000) +
           QByteArray("</a>").repeated(150000) + "</" + root + ">";
}

TEST(CraftedDocumentsJourney, TheProgramStartsAndReportsTheDevicesFileOnce) {
    ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setScenario(QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                                   {QStringLiteral("getSoftwareVersion2"), serverResult("103")}});
    SettingsTestTree tree;
    fillProgramTree(tree, server.port());
    SimulatedDrives drives(tree);
    installDevice(drives.internal());
    ignoreOtherPrograms(tree);
    const QString pending = drives.internal() + QLatin1Char('/') + kPendingActionFileName;
    writeDriveFile(pending,
                   deeplyNested("lorixAction",
                                "<actionType>INSTALL_PACKAGE</actionType><packageName>Alps</packageName>"));
    tree.write(QStringLiteral("downloads/start.xml"),
               deeplyNested("lorixStart", "<action><name>SHOP</name><URL>/shop</URL></action>"));

    Program program(tree, journeyDisplay(), {tree.path(QStringLiteral("downloads/start.xml"))});
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ErrorHandlerView shown")) << program.log().toStdString();
    EXPECT_TRUE(pollUntil([&] { return !program.mainWindowId().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(pending));
    EXPECT_EQ(program.count("ZorivanLorix::ErrorHandlerView shown"), 1);
    EXPECT_TRUE(program.running());
    // A record that cannot be read names no operation: the server hears nothing of it, rather than an
    // event without its result code.
    EXPECT_EQ(server.protocolErrors(), QStringList());
}

} // namespace
} // namespace ZorivanLorix
