// The real Lorix program closed while its start still asks the server, with no device connected: the
// server holds its answer to the site query (the start's second exchange, after the one that shows the
// window) until the close has been heard. The wait view says at once that the program closes when the
// step ends; the exit question (or, with the question off, the program's end) comes right after that
// exchange, and the start asks nothing more of the server and reads no device.
#include <gtest/gtest.h>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/ShellProgramTree.h"

namespace ZorivanLorix {
namespace {

class CloseDuringStartJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
        fillProgramTree(tree, server.port());
    }
    QJsonObject scenario(bool holdSite) const {
        QJsonObject entries{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                            {QStringLiteral("getSoftwareVersion2"), serverResult("103")}};
        if (holdSite)
            entries[QStringLiteral("resolveSite")] = QJsonObject{{QStringLiteral("hold"), true}};
        return entries;
    }
    // The program's window is up, the start's site query held at the server, and the window has been
    // asked to close: the close is heard and waits for the query.
    void closeWhileTheSiteQueryIsHeld(const Program& program) {
        ASSERT_TRUE(program.waitForLog("Starting query RESOLVE_SITE")) << program.log().toStdString();
        ASSERT_TRUE(pollUntil([&] { return !program.mainWindowId().isEmpty(); }));
        ASSERT_TRUE(program.requestClose());
        ASSERT_TRUE(program.waitForLog("Exit waits for the step under way")) << program.log().toStdString();
        QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys"));
        program.mainWindowScreenshot(
            QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys/CloseDuringStartJourney-closing.png"));
        // The server answers now.
        server.setScenario(scenario(false));
    }
    // Nothing of the start after the site query: no banner, no sign-in, no device read.
    void expectTheStartEndedWithTheSiteQuery(const Program& program) {
        QStringList asked;
        for (const QJsonObject& request : server.requests()) {
            const QString cmd = AccountServerFixture::field(request, QStringLiteral("cmd"));
            asked << (cmd == AccountServerFixture::kAbsentField
                          ? request.value(QStringLiteral("path")).toString()
                          : cmd);
        }
        EXPECT_EQ(asked, (QStringList{QStringLiteral("getSoftwareVersion"), QStringLiteral("/resolveSite")}));
        const QByteArray log = program.log();
        EXPECT_EQ(log.count("Starting query"), 2) << log.toStdString();
        EXPECT_FALSE(log.contains("GET_INFO")) << log.toStdString();
    }

    AccountServerFixture server;
    SettingsTestTree tree;
};

TEST_F(CloseDuringStartJourney, TheQuestionComesRightAfterTheExchangeUnderWay) {
    server.setScenario(scenario(true));
    Program program(tree, journeyDisplay());
    ASSERT_NO_FATAL_FAILURE(closeWhileTheSiteQueryIsHeld(program));
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ExitView shown")) << program.log().toStdString();
    const QByteArray log = program.log();
    const qsizetype answered = log.indexOf("RESOLVE_SITE finish");
    ASSERT_GE(answered, 0);
    // Nothing was asked between the answer and the question.
    EXPECT_EQ(log.indexOf("Starting", answered), -1) << log.toStdString();
    ASSERT_TRUE(program.focusMainWindow());
    ASSERT_TRUE(program.clickAt(places::exitOk.x(), places::exitOk.y()));
    EXPECT_EQ(program.waitForExit(), 0) << program.log().toStdString();
    EXPECT_EQ(program.lastEntry().toStdString(), "Log file end!");
    expectTheStartEndedWithTheSiteQuery(program);
}

TEST_F(CloseDuringStartJourney, WithoutTheQuestionTheProgramEndsRightAfterTheExchangeUnderWay) {
    QByteArray settings = tree.read(tree.userSettingsPath());
    settings.replace("<askOnExit>true</askOnExit>", "<askOnExit>false</askOnExit>");
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    server.setScenario(scenario(true));
    Program program(tree, journeyDisplay());
    ASSERT_NO_FATAL_FAILURE(closeWhileTheSiteQueryIsHeld(program));
    EXPECT_EQ(program.waitForExit(), 0) << program.log().toStdString();
    EXPECT_EQ(program.lastEntry().toStdString(), "Log file end!");
    expectTheStartEndedWithTheSiteQuery(program);
}

} // namespace
} // namespace ZorivanLorix
