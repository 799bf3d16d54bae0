// The real Lorix program, with its own composition, on a private X server against the stand-in account
// server and a simulated device: the user signs in through the login page with the keyboard, and the
// account's e-mail and password reach the queries that need them; a later start signs in silently with
// the saved ones; a wrong password is refused with the error dialog and the account stays signed out
// (what the user does after closing that dialog is StartJourneySignInTest's, in process). The page log
// (the detailed GUI log of the tree's app.xml) tells where the program stands; every wait has a
// generous deadline.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QThread>
#include <functional>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

const QString kEmail = AccountServerFixture::kTestEmail;
const QString kPassword = AccountServerFixture::kTestPassword;
constexpr int kPatienceMs = 120000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// An X server of the test's own on the first free display.
class XServer {
public:
    XServer() {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        if (!m_process.waitForStarted(30000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        const QByteArray number = m_process.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// One run of build/bin/Lorix in the tree (LORIX_PROGRAM_DIR and the user's folders come from the
// tree's environment), shown on the test's X server.
class Program {
public:
    Program(const SettingsTestTree& tree, const QString& display, const QStringList& arguments = {})
        : m_tree(tree), m_display(display), m_earlierLogs(logFiles()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), arguments);
        m_process.waitForStarted(30000);
    }
    ~Program() {
        m_process.terminate();
        if (!m_process.waitForFinished(15000))
            m_process.kill();
        m_process.waitForFinished(15000);
    }

    // The GUI logs of the tree.
    QStringList logFiles() const {
        QStringList files;
        QDirIterator logs(m_tree.path(QStringLiteral("config")), {QStringLiteral("Lorix_*.xml")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext())
            files << logs.next();
        return files;
    }
    // What this run has logged (an earlier run's log is not this one's).
    QByteArray log() const {
        QByteArray text;
        for (const QString& path : logFiles()) {
            QFile file(path);
            if (!m_earlierLogs.contains(path) && file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    }
    int count(const QByteArray& line) const { return log().count(line); }
    // Waits until the log holds `line` more than `before` times.
    bool waitForLog(const QByteArray& line, int before = 0) const {
        return waitUntil([&] { return count(line) > before || m_process.state() == QProcess::NotRunning; }) &&
               count(line) > before;
    }

    // xdotool on the test's X server; its output.
    QByteArray xdotool(const QStringList& arguments, bool* ok = nullptr) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        const bool done =
            tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (ok)
            *ok = done;
        return tool.readAllStandardOutput();
    }
    // Gives the keyboard to the program's main window (the largest of its visible windows).
    bool focusMainWindow() const {
        bool ok = false;
        const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(m_process.processId())},
                                       &ok);
        QString best;
        long bestArea = 0;
        for (const QByteArray& id : ids.split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const QByteArray geometry =
                xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                         QString::fromLatin1(id.trimmed())});
            long width = 0;
            long height = 0;
            for (const QByteArray& line : geometry.split('\n')) {
                if (line.startsWith("WIDTH="))
                    width = line.mid(6).toLong();
                if (line.startsWith("HEIGHT="))
                    height = line.mid(7).toLong();
            }
            if (width * height > bestArea) {
                bestArea = width * height;
                best = QString::fromLatin1(id.trimmed());
            }
        }
        if (best.isEmpty())
            return false;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), best}, &ok);
        return ok;
    }
    bool type(const QString& text) const {
        bool ok = false;
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, &ok);
        return ok;
    }
    // Keys by their X names, separated by blanks ("Tab space Return").
    bool key(const QString& names) const {
        bool ok = false;
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
                    names.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                &ok);
        return ok;
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    const SettingsTestTree& m_tree;
    QString m_display;
    QStringList m_earlierLogs;
    QProcess m_process;
};

// The requests of one cmd, in order.
QList<QJsonObject> requestsOf(const AccountServerFixture& server, const QString& cmd) {
    QList<QJsonObject> result;
    for (const QJsonObject& request : server.requests()) {
        if (AccountServerFixture::field(request, QStringLiteral("cmd")) == cmd)
            result << request;
    }
    return result;
}

QString credentials(const QJsonObject& request) {
    return AccountServerFixture::field(request, QStringLiteral("email")) + QLatin1Char('|') +
           AccountServerFixture::field(request, QStringLiteral("password"));
}

class LorixSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(x.display().isEmpty()) << "no X server for the program";
        // No update for the program or the device; the account holds this device's registration.
        server.setScenario(QJsonObject{
            {QStringLiteral("getSoftwareVersion"), serverResult("103")},
            {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{
                 {"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
            {QStringLiteral("displayNames"), true}});
        fillProgramTree(tree, server.port());
        drives.reset(new SimulatedDrives(tree));
        installDevice(drives->internal());
        // A start that goes for the download page, which needs a signed-in user: the login page opens.
        tree.write(
            QStringLiteral("start.xml"),
            "<?xml version=\"1.0\"?><lorixStart><action><name>DOWNLOAD</name></action></lorixStart>\n");
    }

    // Starts the program on the login page with the keyboard in it.
    std::unique_ptr<Program> startAtLogin() {
        std::unique_ptr<Program> program(
            new Program(tree, x.display(), {tree.path(QStringLiteral("start.xml"))}));
        EXPECT_TRUE(program->waitForLog("ZorivanLorix::LoginView shown")) << program->log().toStdString();
        EXPECT_TRUE(program->focusMainWindow());
        return program;
    }

    XServer x;
    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(LorixSignInTest, TheTypedAccountReachesTheRegistrationQueriesAndALaterStartSignsInSilently) {
    {
        std::unique_ptr<Program> program = startAtLogin();
        // The address, Tab to the password, Tab past the options to the save box, tick it, Return.
        ASSERT_TRUE(program->type(kEmail));
        ASSERT_TRUE(program->key(QStringLiteral("Tab")));
        ASSERT_TRUE(program->type(kPassword));
        ASSERT_TRUE(program->key(QStringLiteral("Tab Tab space Return")));
        ASSERT_TRUE(waitUntil([&] {
            return !requestsOf(server, QStringLiteral("updateRegistration")).isEmpty();
        })) << program->log().toStdString();
        EXPECT_EQ(credentials(requestsOf(server, QStringLiteral("authenticate")).value(0)).toStdString(),
                  (kEmail + QLatin1Char('|') + kPassword).toStdString());
        for (const char* cmd : {"getRegistrationList", "updateRegistration"}) {
            const QList<QJsonObject> sent = requestsOf(server, QLatin1String(cmd));
            ASSERT_FALSE(sent.isEmpty()) << cmd;
            for (const QJsonObject& request : sent)
                EXPECT_EQ(credentials(request).toStdString(),
                          (kEmail + QLatin1Char('|') + kPassword).toStdString())
                    << cmd;
        }
        // The registration was matched: its id went back to the server.
        EXPECT_EQ(AccountServerFixture::field(requestsOf(server, QStringLiteral("updateRegistration")).last(),
                                              QStringLiteral("registrationID")),
                  "R2");
        EXPECT_EQ(program->count("Server exception created"), 0) << program->log().toStdString();
        // The save box was ticked: the next start finds the account.
        EXPECT_TRUE(waitUntil(
            [&] { return tree.read(tree.userSettingsPath()).contains(kEmail.toUtf8().toBase64()); }))
            << tree.read(tree.userSettingsPath()).toStdString() << program->log().toStdString();
    }

    server.clearRequests();
    Program second(tree, x.display());
    ASSERT_TRUE(second.waitForLog("ZorivanLorix::WelcomeView shown")) << second.log().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return !requestsOf(server, QStringLiteral("updateRegistration")).isEmpty();
    })) << second.log().toStdString();
    EXPECT_EQ(second.count("ZorivanLorix::LoginView shown"), 0) << "silent: no login page";
    for (const char* cmd : {"authenticate", "getRegistrationList", "updateRegistration"}) {
        const QList<QJsonObject> sent = requestsOf(server, QLatin1String(cmd));
        ASSERT_FALSE(sent.isEmpty()) << cmd;
        EXPECT_EQ(credentials(sent.last()).toStdString(),
                  (kEmail + QLatin1Char('|') + kPassword).toStdString())
            << cmd;
    }
    EXPECT_EQ(second.count("Server exception created"), 0) << second.log().toStdString();
}

TEST_F(LorixSignInTest, AWrongPasswordIsRefusedWithTheErrorDialogAndNeverSentAgain) {
    std::unique_ptr<Program> program = startAtLogin();
    ASSERT_TRUE(program->type(kEmail));
    ASSERT_TRUE(program->key(QStringLiteral("Tab")));
    ASSERT_TRUE(program->type(QStringLiteral("wrong")));
    ASSERT_TRUE(program->key(QStringLiteral("Return")));
    // The refusal's error dialog, with the server's code.
    ASSERT_TRUE(program->waitForLog("ZorivanLorix::ErrorHandlerView shown")) << program->log().toStdString();
    EXPECT_EQ(program->count("Server exception created: FS206"), 1) << program->log().toStdString();
    EXPECT_TRUE(program->running());

    const QList<QJsonObject> all = server.requests();
    const QList<QJsonObject> logins = requestsOf(server, QStringLiteral("authenticate"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(credentials(logins[0]).toStdString(), (kEmail + QStringLiteral("|wrong")).toStdString());
    // Nothing after the refused sign-in carries its credentials, nor the account at all: the refusal's
    // own client event goes out without them.
    bool after = false;
    int events = 0;
    for (const QJsonObject& request : all) {
        if (request == logins[0]) {
            after = true;
            continue;
        }
        if (!after)
            continue;
        EXPECT_FALSE(AccountServerFixture::fields(request).contains(QStringLiteral("password=wrong")));
        EXPECT_EQ(AccountServerFixture::field(request, QStringLiteral("email")) == kEmail, false)
            << AccountServerFixture::fields(request).join(QLatin1Char('&')).toStdString();
        events += AccountServerFixture::fields(request).contains(QStringLiteral("resultCode=FS206"));
    }
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(requestsOf(server, QStringLiteral("getRegistrationList")).isEmpty());
    // Not signed in, and nothing of the attempt kept.
    EXPECT_FALSE(tree.read(tree.userSettingsPath()).contains(kEmail.toUtf8().toBase64()));
}

// The shop and the restore's introduction of a start file, in the real program: the shop page is asked
// for by POST below the site the server named, signed in with the saved account, its extras sent once,
// the password never in the log; the restore start opens its introduction page.
TEST_F(LorixSignInTest, TheStartFilesShopPageLoadsSignedInAndTheRestoreStartShowsItsIntroduction) {
    QByteArray settings = tree.read(tree.userSettingsPath());
    settings.replace("<myZorivan><user/><pw/></myZorivan>",
                     "<myZorivan><user>" + kEmail.toUtf8().toBase64() + "</user><pw>" +
                         kPassword.toUtf8().toBase64() + "</pw></myZorivan>");
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    tree.write(QStringLiteral("shop.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>SHOP</name><URL>/lorix/x.html</URL>"
               "<extraStringParams><p><key>campaign</key><value>spring</value></p></extraStringParams>"
               "</action></lorixStart>\n");
    const auto shopRequests = [this]() {
        QList<QJsonObject> result;
        for (const QJsonObject& request : server.requests()) {
            if (request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/site/lorix/")))
                result << request;
        }
        return result;
    };
    {
        Program program(tree, x.display(), {tree.path(QStringLiteral("shop.xml"))});
        ASSERT_TRUE(program.waitForLog("LorixShop request ")) << program.log().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !shopRequests().isEmpty(); }));
        const QJsonObject shop = shopRequests().first();
        EXPECT_EQ(shop.value(QStringLiteral("path")).toString(), "/site/lorix/x.html");
        EXPECT_EQ(shop.value(QStringLiteral("method")).toString(), "POST");
        EXPECT_FALSE(shop.contains(QStringLiteral("protocolError")));
        EXPECT_EQ(AccountServerFixture::field(shop, QStringLiteral("email")), kEmail);
        EXPECT_EQ(AccountServerFixture::field(shop, QStringLiteral("campaign")), "spring");
        EXPECT_FALSE(program.log().contains(kPassword.toUtf8())) << "the password stays out of the log";
        EXPECT_TRUE(program.log().contains("password=***"));
        EXPECT_EQ(program.count("Application exception created"), 0) << program.log().toStdString();
        EXPECT_EQ(program.count("Connection lost exception created"), 0) << program.log().toStdString();
    }
    tree.write(QStringLiteral("restore.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>DRF</name></action></lorixStart>\n");
    Program restore(tree, x.display(), {tree.path(QStringLiteral("restore.xml"))});
    EXPECT_TRUE(restore.waitForLog("ZorivanLorix::MessageView shown")) << restore.log().toStdString();
}

} // namespace
} // namespace ZorivanLorix
