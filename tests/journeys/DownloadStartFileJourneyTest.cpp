// The real Lorix program on the X server of xvfb-run against the stand-in account server and a simulated
// device: a start file that asks for the download page leads, after the sign-in, to the content lists,
// to the package page of the item it names (with its size check), to the chosen download, or to the
// server's refusal of that item. The page log tells where the program stands.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// A start file for the download page naming the item of that id (the server's product keys are
// "PK-" and the id), or none.
QByteArray downloadStartFile(const QString& productKey) {
    QString parameters;
    if (!productKey.isEmpty())
        parameters = QStringLiteral("<extraStringParams>"
                                    "<p><key>MP_PRODUCT_KEY</key><value>%1</value></p>"
                                    "<p><key>CONTENT_ITEM_VERSION</key><value>2012.1</value></p>"
                                    "<p><key>CLIENT_TYPE</key><value>ZORIVAN_NX4</value></p>"
                                    "</extraStringParams>")
                         .arg(QStringLiteral("PK-") + productKey);
    return ("<?xml version=\"1.0\"?><lorixStart><action><name>DOWNLOAD</name>" + parameters +
            "</action></lorixStart>\n")
        .toUtf8();
}

// Purchased maps (one with optional countries, one whose subscription has ended), a free service, and
// an item that is for sale only.
QString contentList() {
    PayloadItem alps{QStringLiteral("C300"), QStringLiteral("Alps")};
    alps.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
    alps.description = QStringLiteral("The Alps[BR]with <b>all</b> passes");
    alps.packages = {{"P30", "alps_base", "true", 2097152}, {"P31", "Austria", "false", 1048576},
                     {"P32", "Switzerland", "false", 3145728}};
    PayloadItem europe{QStringLiteral("C100"), QStringLiteral("Europe")};
    europe.purchaseDate = QStringLiteral("2012-03-01T10:00:00");
    europe.subscription = QStringLiteral("true");
    europe.subscriptionEndDate = QStringLiteral("2013-06-30T00:00:00");
    europe.packages = {{"P1", "europe_map", "true", 4096}};
    PayloadItem cameras{QStringLiteral("C200"), QStringLiteral("Speed cameras")};
    cameras.purchased = QStringLiteral("false");
    cameras.packages = {{"P2", "speedcams", "true", 1024}};
    PayloadItem forSale{QStringLiteral("C400"), QStringLiteral("Traffic")};
    forSale.purchased = QStringLiteral("false");
    forSale.price = QStringLiteral("19.95");
    forSale.packages = {{"P4", "traffic", "true", 1024}};
    return contentListPayload({cameras, forSale, europe, alps});
}

class DownloadStartFileJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
        fillProgramTree(tree, server.port());
        drives.reset(new SimulatedDrives(tree));
        installDevice(drives->internal());
        ignoreOtherPrograms(tree);
    }
    void setScenario(const QString& registrationStatus) {
        server.setScenario(QJsonObject{
            {QStringLiteral("getSoftwareVersion"), serverResult("103")},
            {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{{"id", "R2"},
                                    {"name", "My car"},
                                    {"deviceUID", "UID-1"},
                                    {"hardwareID", "HW-1"},
                                    {"registrationStatus", registrationStatus}}}},
            {QStringLiteral("displayNames"), true},
            {QStringLiteral("getContentList"),
             QJsonObject{{QStringLiteral("payload"), contentList()},
                         {QStringLiteral("serverTime"), QStringLiteral("2013-07-01T09:00:00")}}}});
    }
    // Starts the program with the start file and signs in on the login page it opens.
    std::unique_ptr<Program> startSignedIn(const QByteArray& startFile) {
        tree.write(QStringLiteral("start.xml"), startFile);
        std::unique_ptr<Program> program(
            new Program(tree, journeyDisplay(), {tree.path(QStringLiteral("start.xml"))}));
        signIn(*program, AccountServerFixture::kTestEmail, AccountServerFixture::kTestPassword);
        return program;
    }

    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(DownloadStartFileJourney, TheStartFileLeadsToTheListsTheNamedItemOrItsRefusal) {
    const struct {
        const char* name;
        const char* productKey;
        const char* registrationStatus;
        QList<QByteArray> lines;
    } cases[] = {
        {"no item named: the lists, purchased ones first", "", "ACTIVE",
         {"ZorivanLorix::DownloadContentView shown", "Alps shown", "Europe shown"}},
        {"an item with optional packages: its package page and the first size check", "C300", "ACTIVE",
         {"ZorivanLorix::ProductGroupSelectionView shown", "Austria shown", "Switzerland shown",
          "Starting CHECK_SIZE"}},
        {"an item with required packages only: their addresses and the chosen download", "C200", "ACTIVE",
         {"ZorivanLorix::SelectDownloadView shown"}},
        {"an item for sale only", "C400", "ACTIVE",
         {"Server exception created: FS202_a", "ZorivanLorix::ErrorHandlerView shown"}},
        {"no such item on an upgraded registration", "C999", "UPGRADED",
         {"Server exception created: FS202_b", "ZorivanLorix::ErrorHandlerView shown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setScenario(QLatin1String(c.registrationStatus));
        server.clearRequests();
        std::unique_ptr<Program> program = startSignedIn(downloadStartFile(QLatin1String(c.productKey)));
        for (const QByteArray& line : c.lines)
            EXPECT_TRUE(program->waitForLog(line)) << line.toStdString() << "\n" << program->log().toStdString();
        // The list was asked for with the signed-in account and the device's registration.
        const QList<QJsonObject> lists = requestsOf(server, QStringLiteral("getContentList"));
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(AccountServerFixture::field(lists[0], QStringLiteral("email")), AccountServerFixture::kTestEmail);
        EXPECT_EQ(AccountServerFixture::field(lists[0], QStringLiteral("registrationID")), "R2");
        EXPECT_TRUE(program->running());
        // Only the for-sale item's refusal is an error of the server.
        EXPECT_EQ(program->count("Server exception created"), QByteArray(c.productKey) == "C400" ||
                                                                      QByteArray(c.productKey) == "C999"
                                                                  ? 1
                                                                  : 0)
            << program->log().toStdString();
        // The priced item never became a row.
        EXPECT_EQ(program->count("Traffic shown"), 0);
        // The addresses of exactly the item's required packages were asked for.
        const QList<QJsonObject> addresses = requestsOf(server, QStringLiteral("getContentURL"));
        if (QByteArray(c.productKey) == "C200") {
            ASSERT_EQ(addresses.size(), 1);
            EXPECT_EQ(AccountServerFixture::field(addresses[0], QStringLiteral("contentInfo")), "C200,P2");
        } else {
            EXPECT_TRUE(addresses.isEmpty());
        }
    }
}

} // namespace
} // namespace ZorivanLorix
