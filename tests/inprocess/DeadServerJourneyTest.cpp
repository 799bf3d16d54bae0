// A server that stops answering at one step of the start or of a menu choice, in process against the
// stand-in account server: once that step's answer limit has passed, the window comes back (the start
// silent, the choice with the error it shows), and the server has had the flow's requests up to that
// step, that step's failure report and nothing after them. Only the requests to the server that has
// stopped get a short limit (LORIX_TIMEOUT_MS); the verdict is the stand-in's request log and the window,
// never the time taken.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/WelcomeView.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

const QJsonObject kNoAnswer{{"noAnswer", true}};
// A byte every 0.2 s: the no-data limit never passes, the whole answer's does.
const QJsonObject kDrip{{"drip", 0.2}};

// The requests of the program's server client, in order: a query by its cmd, the site query as
// "resolveSite", a picture by its path (without them where pictures are fetched beside the queries, in no
// fixed order). The shop, which the first sign-in loads in the background, is the web view's and not
// counted.
QStringList serverRequests(const AccountServerFixture& server, bool pictures = true) {
    QStringList result;
    for (const QJsonObject& request : server.requests()) {
        const QString path = request.value(QStringLiteral("path")).toString();
        if (!request.contains(QStringLiteral("method")) || path.startsWith(QLatin1String("/site/")))
            continue;
        const QString cmd = AccountServerFixture::field(request, QStringLiteral("cmd"));
        if (cmd != AccountServerFixture::kAbsentField)
            result << cmd;
        else if (path == QLatin1String("/resolveSite"))
            result << QStringLiteral("resolveSite");
        else if (pictures)
            result << path;
    }
    return result;
}

// The request the program's log entry says goes out: its cmd ("resolveSite" for the site query), or
// empty for any other entry. The query manager writes it before the request takes its limits.
QString requestGoingOut(const QString& entry) {
    static const QRegularExpression line(
        QStringLiteral("^Send (?:post )?request \\S*?(?:/(resolveSite)\\?|[?&]cmd=([^&]+))"));
    const QRegularExpressionMatch match = line.match(entry);
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

// Each request takes its limits as it goes out, and only those to the server that has stopped are short
// ones: whatever the machine's load, a live answer is never taken for the silence.
void designedLimits() {
    qunsetenv("LORIX_TIMEOUT_MS");
}
void shortLimits() {
    qputenv("LORIX_TIMEOUT_MS", "3000");
}

// The world of a later start: a signed-in user (saved sign-in) with the simulated device, which the
// account holds, and no update for the program or the device. Every request has its designed limits until
// the server stops answering.
struct DeadServerWorld {
    // The program's log as it is (the shell's files unchanged), watched for the requests going out; it
    // outlives the shell.
    WatchedLogScope log;
    SignedInShell signedIn;
    ShellFixture& shell = signedIn.shell;

    DeadServerWorld() {
        // Put back as it was when the tree goes.
        shell.tree.unset("LORIX_TIMEOUT_MS");
    }
    static QJsonObject liveScenario() { return SignedInShell::scenario(); }
    // From now on the server answers nothing at that step (nor any report), as a server that stopped.
    // That step's requests and the reports go out with a short limit, every other request with its
    // designed one. A picture's download logs nothing as it starts: the banner's is the request that
    // follows the end of the banner's client information.
    void stopAnsweringAt(const char* step, const QJsonObject& silence) {
        QJsonObject scenario = liveScenario();
        scenario[QStringLiteral("notifyClientEvent")] = kNoAnswer;
        scenario[QLatin1String(step)] = silence;
        shell.server.setScenario(scenario);
        const QString dead = QLatin1String(step);
        log.log().onEntry = [dead](const QString& entry) {
            if (dead.startsWith(QLatin1String("files/")) &&
                entry.startsWith(QLatin1String("GET_CLIENT_INFO finish"))) {
                shortLimits();
                return;
            }
            const QString request = requestGoingOut(entry);
            if (request == dead || request == QLatin1String("notifyClientEvent"))
                shortLimits();
            else if (!request.isEmpty())
                designedLimits();
        };
    }
    // The server answers again, and every request has its designed limits again.
    void answerAgain() {
        shell.server.setScenario(liveScenario());
        log.log().onEntry = nullptr;
        designedLimits();
    }
    const UserInteractionManager& manager() const { return *shell.manager; }
    // The server's requests once it has had as many as expected: the last failure's report goes out
    // without the flow waiting for it, and may reach the server after the window is back.
    QStringList requestsOnceThere(const QStringList& expected, bool pictures = true) const {
        (void)QTest::qWaitFor(
            [&]() { return serverRequests(shell.server, pictures).size() >= expected.size(); }, 30000);
        return serverRequests(shell.server, pictures);
    }
    bool windowIsBack() const {
        return QTest::qWaitFor([this]() { return ShellProbe::disabledButtonsCount(manager()) == 0; },
                               30000) &&
               ShellProbe::views(manager()).welcome->isVisible();
    }
};

struct DeadStep {
    const char* name;
    const char* step;     // the scenario entry that stops answering
    QJsonObject silence;  // how
    QStringList requests; // what the server has had at the end: up to the step, and its failure's report
    QStringList dialogs;  // the error dialogs the user saw
};

void PrintTo(const DeadStep& step, std::ostream* out) {
    *out << step.name;
}

class DeadServerStartTest : public ::testing::TestWithParam<DeadStep> {};

TEST_P(DeadServerStartTest, TheStartGivesTheWindowBackAfterOneLimitAndAsksThatServerNothingMore) {
    const DeadStep& step = GetParam();
    DeadServerWorld world;
    world.stopAnsweringAt(step.step, step.silence);
    DialogWatch dialogs(QStringLiteral("cancel"));
    ASSERT_TRUE(world.shell.start());
    EXPECT_TRUE(world.windowIsBack());
    EXPECT_EQ(dialogs.descriptions, step.dialogs);
    EXPECT_EQ(world.requestsOnceThere(step.requests).join(' ').toStdString(),
              step.requests.join(' ').toStdString());
}

class DeadServerChoiceTest : public ::testing::TestWithParam<DeadStep> {};

TEST_P(DeadServerChoiceTest, DownloadMapsGivesTheWindowBackAfterOneLimitAndAsksThatServerNothingMore) {
    const DeadStep& step = GetParam();
    DeadServerWorld world;
    ASSERT_TRUE(world.shell.start());
    QAbstractButton* download = enabledMenuButton(world.manager(), "m_downloadButton");
    ASSERT_NE(download, nullptr);
    world.shell.server.clearRequests();
    world.stopAnsweringAt(step.step, step.silence);
    DialogWatch dialogs(QStringLiteral("cancel"));
    download->click();
    settle(world.manager());
    EXPECT_TRUE(world.windowIsBack());
    EXPECT_EQ(dialogs.descriptions, step.dialogs);
    // The panel's pictures of the start and of the choice's device read come beside the queries.
    EXPECT_EQ(world.requestsOnceThere(step.requests, false).join(' ').toStdString(),
              step.requests.join(' ').toStdString());
}

// The user's Retry in the error dialog and the next menu choice are each a new flow: the server is asked
// again, and a server that answers again is heard.
TEST(DeadServerRetryTest, ARetryAndTheNextChoiceAskTheServerAgain) {
    DeadServerWorld world;
    ASSERT_TRUE(world.shell.start());
    QAbstractButton* download = enabledMenuButton(world.manager(), "m_downloadButton");
    ASSERT_NE(download, nullptr);
    world.shell.server.clearRequests();
    world.stopAnsweringAt("getContentList", kNoAnswer);
    const QStringList twice = {"getDeviceInformation", "getRegistrationList", "getContentList",
                               "notifyClientEvent",    "getContentList",      "notifyClientEvent"};
    {
        // The watch answers until the Retry's flow has ended too: the window is idle for a moment between
        // the first dialog's Retry and the repeated query's failure, so the flow's end is the second
        // dialog's, not the first settling of the window.
        DialogWatch dialogs(QStringLiteral("cancel"), {QStringLiteral("retry")});
        download->click();
        EXPECT_TRUE(QTest::qWaitFor([&]() { return dialogs.shown >= 2; }, 60000));
        EXPECT_TRUE(world.windowIsBack());
        EXPECT_EQ(world.requestsOnceThere(twice, false).join(' ').toStdString(),
                  twice.join(' ').toStdString());
        EXPECT_EQ(dialogs.shown, 2);
    }

    world.answerAgain();
    world.shell.server.clearRequests();
    DialogWatch dialogs(QStringLiteral("cancel"));
    ASSERT_TRUE(world.windowIsBack());
    download->click();
    settle(world.manager());
    EXPECT_EQ(dialogs.shown, 0);
    const QStringList live = {"getDeviceInformation", "getRegistrationList", "getContentList"};
    EXPECT_EQ(world.requestsOnceThere(live, false).join(' ').toStdString(), live.join(' ').toStdString());
}

const QString kServerConnectionError =
    QStringLiteral("Unfortunately it is not possible to connect to ZORIVAN Lorix Server.");
const QString kReport = QStringLiteral("notifyClientEvent");
// The start's requests as a live server has them, up to the step of that name; the program's own
// update check comes first.
QStringList startUpTo(const char* step) {
    const QStringList live = {"getSoftwareVersion", "resolveSite",          "getClientInfo",
                              "/files/banner.png",  "authenticate",         "getSoftwareVersion2",
                              "getClientInfo",      "getDeviceInformation", "getRegistrationList",
                              "updateRegistration"};
    return live.mid(0, int(live.lastIndexOf(QLatin1String(step))) + 1);
}

// The start shows no dialog up to the sign-in; from the device's queries on, the registration list's
// failure is shown, as it is when each query waits out its limit. A failure reports itself, or (the banner
// picture, the display names) is told of by the next query's refusal; the registration's update is the
// start's last query and its outcome is not read.
INSTANTIATE_TEST_SUITE_P(
    Steps, DeadServerStartTest,
    ::testing::Values(
        DeadStep{"ProgramVersion",
                 "getSoftwareVersion",
                 kNoAnswer,
                 startUpTo("getSoftwareVersion") << kReport,
                 {}},
        DeadStep{"ProgramVersionDripped",
                 "getSoftwareVersion",
                 kDrip,
                 startUpTo("getSoftwareVersion") << kReport,
                 {}},
        DeadStep{"Site", "resolveSite", kNoAnswer, startUpTo("resolveSite") << kReport, {}},
        DeadStep{
            "Banner", "getClientInfo", kNoAnswer, startUpTo("resolveSite") << "getClientInfo" << kReport, {}},
        DeadStep{"BannerPicture", "files/banner.png", kDrip, startUpTo("/files/banner.png") << kReport, {}},
        DeadStep{"SilentSignIn", "authenticate", kNoAnswer, startUpTo("authenticate") << kReport, {}},
        DeadStep{"DeviceSoftware",
                 "getSoftwareVersion2",
                 kDrip,
                 startUpTo("getSoftwareVersion2") << kReport,
                 {kServerConnectionError}},
        DeadStep{"DisplayNames",
                 "getDeviceInformation",
                 kNoAnswer,
                 startUpTo("getDeviceInformation") << kReport,
                 {kServerConnectionError}},
        DeadStep{"Registrations",
                 "getRegistrationList",
                 kNoAnswer,
                 startUpTo("getRegistrationList") << kReport,
                 {kServerConnectionError}},
        DeadStep{"RegistrationUpdate", "updateRegistration", kNoAnswer, startUpTo("updateRegistration"), {}}),
    [](const ::testing::TestParamInfo<DeadStep>& info) { return std::string(info.param.name); });

// The choice shows the server connection error at the first query whose answer it needs.
INSTANTIATE_TEST_SUITE_P(
    Steps, DeadServerChoiceTest,
    ::testing::Values(DeadStep{"DisplayNames",
                               "getDeviceInformation",
                               kNoAnswer,
                               {"getDeviceInformation", kReport},
                               {kServerConnectionError}},
                      DeadStep{"Registrations",
                               "getRegistrationList",
                               kNoAnswer,
                               {"getDeviceInformation", "getRegistrationList", kReport},
                               {kServerConnectionError}},
                      DeadStep{"ContentList",
                               "getContentList",
                               kDrip,
                               {"getDeviceInformation", "getRegistrationList", "getContentList", kReport},
                               {kServerConnectionError}}),
    [](const ::testing::TestParamInfo<DeadStep>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZorivanLorix
