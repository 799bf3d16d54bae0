#pragma once
// A program tree for the shell's tests (the build's shared files, a user's settings, app.xml pointing
// at the stand-in account server), and a user-interaction manager started in it, ended with the test.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "gui/core/IDeviceManager.h"
#include "gui/server/AccountManager.h"
#include "gui/server/QueryManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/login/LoginView.h"
#include "tests/harness/TestIsolation.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {

// How long an in-process journey waits at most for what it needs (a page, an answer): never reached on a
// run that goes well, however slow the machine.
inline constexpr int kInProcessPatienceMs = 120000;

const QString kShellWorkFolderName = QStringLiteral("ZORIVANLorix_tmp");

// The program's shared files as the build made them, the back end (bin/LorixCLI, on a machine without
// drives), usersettings.xml of a user who has started the
// program before (code 0) or starts it for the first time (code 1), and the server addresses and
// detailed log in the install folder's app.xml.
inline void fillProgramTree(SettingsTestTree& tree, int serverPort, bool firstStart = false,
                            const QByteArray& languageCode = "1") {
    for (const char* folder : {"lang", "css", "pixmaps/grfx", "tpl"}) {
        const QDir source(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/") + QLatin1String(folder));
        for (const QString& name : source.entryList(QDir::Files)) {
            QFile file(source.filePath(name));
            file.open(QIODevice::ReadOnly);
            tree.write(QStringLiteral("share/Lorix/") + QLatin1String(folder) + QLatin1Char('/') + name,
                       file.readAll());
        }
    }
    const QByteArray temp = tree.path(QStringLiteral("data/ZORIVAN Lorix/Temp")).toUtf8().toBase64();
    const QByteArray backup = tree.path(QStringLiteral("data/ZORIVAN Lorix/Backup")).toUtf8().toBase64();
    QDir().mkpath(tree.path(QStringLiteral("data/ZORIVAN Lorix/Temp")));
    QDir().mkpath(tree.path(QStringLiteral("data/ZORIVAN Lorix/Backup")));
    tree.write(
        QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userSettings><code>" +
            QByteArray(firstStart ? "1" : "0") + "</code><language>" + languageCode +
            "</language><country>GB</country><currency>EUR</currency><myZorivan><user/><pw/></myZorivan>"
            "<storageLocation><tmp>" +
            temp + "</tmp><backup>" + backup +
            "</backup></storageLocation>"
            "<enableFiletransfer>false</enableFiletransfer><askOnExit>true</askOnExit><style>default</style>"
            "<checkFileHash>always</checkFileHash><proxySettings><host/><port/><user/><password/>"
            "<systemSettings>false</systemSettings></proxySettings></userSettings>\n");
    // The built back end on a machine without drives: a start that reads the device finds none. A Lorix
    // running elsewhere on the machine (another test's, a demo) is none of this machine's, so a program
    // started here never takes it for a first copy of itself.
    QFile::link(QStringLiteral(LORIX_BIN_DIR "/LorixCLI"), tree.path(QStringLiteral("bin/LorixCLI")));
    tree.write(QStringLiteral("sim/no-device.xml"), "<platform realProcesses=\"false\"/>\n");
    tree.set("LORIX_PLATFORM", tree.path(QStringLiteral("sim/no-device.xml")));
    const QByteArray server = "http://127.0.0.1:" + QByteArray::number(serverPort);
    tree.write(QStringLiteral("etc/Lorix/app.xml"),
               "<config><serverSettings><URIs><lorixDefault>" + server +
                   "/lorix/client</lorixDefault><lorixShop>"
                   "<resolveSite>" +
                   server +
                   "/resolveSite</resolveSite></lorixShop></URIs></serverSettings>"
                   "<logfile>true</logfile><detailedGUIlogging>true</detailedGUIlogging></config>\n");
}

// The account the program keeps in usersettings.xml (password too: there is no secret store), with which
// it signs in at its start.
inline void saveAccount(const SettingsTestTree& tree, const QString& email, const QString& password) {
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"),
               withSavedAccount(tree.read(tree.userSettingsPath()), email, password));
}

// Lets the progress monitor end the start's last back-end operation (it does so at its next poll, and
// hides its wait view then), so that the test sees the window as the user finds it once it is idle.
inline void settle(const UserInteractionManager& manager) {
    EXPECT_TRUE(
        QTest::qWaitFor([&manager]() { return !ShellProbe::views(manager).waitView->isVisible(); }, 30000))
        << "the start left an operation running";
    // Its enable of the controls comes queued.
    QCoreApplication::processEvents();
}

// A side-menu button once it can be clicked, or null when it stays disabled: the start enables the
// controls after the device is read, which on a loaded machine can come after the window settled.
inline QAbstractButton* enabledMenuButton(const UserInteractionManager& manager, const char* name) {
    auto* button = ShellProbe::views(manager).menu->findChild<QAbstractButton*>(QLatin1String(name));
    if (!button || !QTest::qWaitFor([button]() { return button->isEnabled(); }, 30000))
        return nullptr;
    return button;
}

// Clicks the page's button of that name once it is shown and can be clicked.
inline void clickWhenShown(QWidget* parent, const char* name, int patienceMs) {
    auto* button = parent ? parent->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(
        QTest::qWaitFor([button]() { return button->isVisible() && button->isEnabled(); }, patienceMs))
        << name;
    button->click();
}

// The English translators given to the tests' managers, installed in the application until
// removeEnglishTranslators().
inline QList<QTranslator*>& installedEnglishTranslators() {
    static QList<QTranslator*> installed;
    return installed;
}

inline QMap<QString, QTranslator*>* englishTranslators(const SettingsTestTree& tree) {
    auto* english = new QTranslator;
    EXPECT_TRUE(english->load(tree.path(QStringLiteral("share/Lorix/lang/1.qm"))));
    QCoreApplication::installTranslator(english);
    installedEnglishTranslators() << english;
    auto* translators = new QMap<QString, QTranslator*>;
    translators->insert(QStringLiteral("1"), english);
    return translators;
}

// Takes the English translators out of the application once their manager is gone. The program's
// settings store, which takes its translators out at its end, lives as long as the test process: left
// in, they would translate every text of the tests that run later, which expect the keys. Not deleted:
// that store still holds them until the next manager's start gives it others.
inline void removeEnglishTranslators() {
    for (QTranslator* translator : std::as_const(installedEnglishTranslators()))
        QCoreApplication::removeTranslator(translator);
    installedEnglishTranslators().clear();
}

// The stand-in server's answer with this result code for one command.
inline QJsonObject serverResult(const char* code) {
    return QJsonObject{{QStringLiteral("result"), QLatin1String(code)}};
}

// The stand-in server's scenario of a start that finds no update for the program or the device, for an
// account holding these registrations, which the server names by its display names.
inline QJsonObject noUpdateScenario(const QJsonArray& registrations) {
    return QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                       {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
                       {QStringLiteral("registrations"), registrations},
                       {QStringLiteral("displayNames"), true}};
}

// The account's registration of the simulated device (SimulatedDevice's identifiers).
inline QJsonObject simulatedDeviceRegistration() {
    return QJsonObject{{"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}};
}

// The client events the server was sent, oldest first: of each, its fields whose names match
// `names` (a pattern such as "eventKey|resultCode"), joined by ",".
inline QStringList clientEvents(const AccountServerFixture& server, const QString& names) {
    const QRegularExpression wanted(QStringLiteral("^(") + names + QStringLiteral(")="));
    QStringList events;
    for (const QJsonObject& request : server.requests()) {
        const QStringList fields = AccountServerFixture::fields(request);
        if (fields.contains(QStringLiteral("cmd=notifyClientEvent")))
            events << fields.filter(wanted).join(QLatin1Char(','));
    }
    return events;
}

// For a death test, whose child runs the test again from its start: the server runs in the parent
// only (prepared there), and the child finds its port in the environment it inherits. The caller
// unsets LORIX_TEST_SERVER_PORT after the death test.
inline int deathTestServerPort(std::unique_ptr<AccountServerFixture>& server,
                               const std::function<void(AccountServerFixture&)>& prepare = {}) {
    if (!qEnvironmentVariableIsSet("LORIX_TEST_SERVER_PORT")) {
        server.reset(new AccountServerFixture);
        EXPECT_TRUE(server->running());
        if (prepare)
            prepare(*server);
        qputenv("LORIX_TEST_SERVER_PORT", QByteArray::number(server->port()));
    }
    return qEnvironmentVariableIntValue("LORIX_TEST_SERVER_PORT");
}

// Watches for the error dialogs that appear and answers each at once, as a user closing it would (or
// clicking the button of that object name, "ok" say, where the dialog shows one); keeps what each said.
// The first dialogs may be answered with buttons of their own, in order.
class DialogWatch : public QObject {
public:
    int shown = 0;
    QStringList descriptions;
    explicit DialogWatch(const QString& button = QString(), QStringList firstAnswers = {}) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this, button, firstAnswers]() mutable {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<ErrorHandlerView*>(widget);
                if (dialog && dialog->isVisible()) {
                    std::fprintf(stderr, "error dialog shown\n");
                    ++shown;
                    const auto* description = dialog->findChild<QLabel*>(QStringLiteral("description"));
                    descriptions << (description ? description->text() : QString());
                    const QString name = firstAnswers.isEmpty() ? button : firstAnswers.takeFirst();
                    auto* answer = name.isEmpty() ? nullptr : dialog->findChild<QAbstractButton*>(name);
                    if (answer && answer->isVisible())
                        answer->click();
                    else
                        dialog->abort();
                }
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The query manager is the process's and takes one query at a time: a query the gone shell left under way
// would refuse the next shell's first one until its answer or failure came through (and its late end
// would land in that shell). Its reply is cut and the cut handled here, with the gone shell's receivers
// already disconnected, until the manager says nothing is under way: a query that waited behind a cut
// report goes out then and is cut in turn, and an answer still being read off the GUI thread is waited for.
inline void endQueryUnderWay() {
    QueryManager* queries = QueryManager::instance();
    EXPECT_TRUE(QTest::qWaitFor(
        [queries]() {
            for (QNetworkReply* reply : queries->findChildren<QNetworkReply*>())
                reply->abort();
            return queries->isIdle();
        },
        120000))
        << "the query manager did not end the gone shell's query";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a shell leaves in the application once its manager is gone: a query under way, its translators,
// its layout direction, and the style sheet, whose caches hold the gone widgets (the next manager's start
// would crash on them).
inline void forgetTheGoneShell() {
    endQueryUnderWay();
    removeEnglishTranslators();
    QApplication::setLayoutDirection(Qt::LeftToRight);
    qApp->setStyleSheet(QString());
}

// A port on this machine where nobody answers.
using harness::closedPort;

// A manager in a program tree of its own against the stand-in server, which says that no update of
// the program is offered unless the test sets another answer before start().
// Watches for the login dialog and leaves each one with its quit button, as a user who does not sign in
// would; counts them.
class LoginWatch : public QObject {
public:
    int shown = 0;
    LoginWatch() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<LoginView*>(widget);
                auto* quit =
                    dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("quitButton")) : nullptr;
                if (dialog && dialog->isVisible() && quit) {
                    ++shown;
                    quit->click();
                }
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class ShellFixture {
public:
    ShellFixture() { server.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("103")); }
    ~ShellFixture() {
        // The account is the process's: a shell that signed in would start the next one signed in. Also
        // when the test ended its shell itself.
        AccountManager::instance()->logout();
        if (manager) {
            UserInteractionManager::destroy();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // So is the device manager: the next shell would start with this one's device before it has read
        // any. Emptied also when the test ended its shell itself.
        if (IDeviceManager* devices = IDeviceManager::registered())
            devices->resetDeviceInformation();
        forgetTheGoneShell();
    }

    // Fills the tree (unless the test did) and starts the manager; false when init said so.
    bool start(bool firstStart = false, const QByteArray& languageCode = "1") {
        if (!QFile::exists(tree.userSettingsPath()))
            fillProgramTree(tree, server.port(), firstStart, languageCode);
        manager = UserInteractionManager::instance(englishTranslators(tree), nullptr, kShellWorkFolderName,
                                                   nullptr);
        if (!manager->init())
            return false;
        settle(*manager);
        return true;
    }

    // The cmd fields of the requests the server has had, in order ("resolveSite" for a site query).
    QStringList commands() const {
        QStringList result;
        for (const QJsonObject& request : server.requests()) {
            if (request.value(QStringLiteral("path")).toString() == QLatin1String("/resolveSite")) {
                result << QStringLiteral("resolveSite");
                continue;
            }
            for (const QString& field : AccountServerFixture::fields(request)) {
                if (field.startsWith(QLatin1String("cmd=")))
                    result << field.mid(4);
            }
        }
        return result;
    }

    SettingsTestTree tree;
    AccountServerFixture server;
    UserInteractionManager* manager = nullptr;
};

// A later start of a user whose saved sign-in names the account that holds the simulated device, with no
// update for the program or the device; the manager is started by the test (shell.start()).
struct SignedInShell {
    ShellFixture shell;
    std::unique_ptr<SimulatedDrives> drives;

    SignedInShell() {
        shell.server.setScenario(scenario());
        fillProgramTree(shell.tree, shell.server.port());
        saveAccount(shell.tree, AccountServerFixture::kTestEmail, AccountServerFixture::kTestPassword);
        drives = std::make_unique<SimulatedDrives>(shell.tree);
        installDevice(drives->internal());
    }
    // The stand-in server's scenario of that start.
    static QJsonObject scenario() { return noUpdateScenario(QJsonArray{simulatedDeviceRegistration()}); }
    const UserInteractionManager& manager() const { return *shell.manager; }
};

} // namespace ZorivanLorix
