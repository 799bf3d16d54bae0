#pragma once
// What every journey does as a user: starts the real Lorix in its world on the X server xvfb-run gave
// the journey (journeyDisplay), presses keys and clicks once the page log says the page they are meant for is
// shown, and ends as a user ends (File › Exit, the exit question, OK). A failed journey reports where it
// stopped.

#include <QFileInfo>
#include <QPoint>
#include <QProcessEnvironment>
#include <csignal>
#include <functional>

#include "tests/journeys/JourneyWorld.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/WindowPlaces.h"

namespace ZorivanLorix {

// How long one step of a journey may take: a failed step still leaves the journey time to report.
inline constexpr int kJourneyPatienceMs = 45000;

// The X server xvfb-run gave the journey's process: every program a journey starts shows on it.
inline QString journeyDisplay() {
    return QString::fromLocal8Bit(qgetenv("DISPLAY"));
}

// Does the action again until `done` holds: the program keeps its controls off while it is busy (the
// start's queries and device recognition go on after its first page), and the menu's pop-up is no window
// to wait for, so an action that found nothing to act on is made once more. False when `done` still does
// not hold after patienceMs; each action has roundMs to bring it.
inline bool repeatUntil(const std::function<void()>& action, const std::function<bool()>& done,
                        int patienceMs = kJourneyPatienceMs, int roundMs = 3000) {
    return pollUntil(
        [&] {
            if (done())
                return true;
            action();
            return pollUntil(done, roundMs);
        },
        patienceMs);
}

// Signs in on the login page the program opens (its start file, or its first start asks for the
// account): the e-mail, Tab, the password and Return, once the page is shown and the window has the keyboard.
inline void signIn(const Program& program, const QString& email, const QString& password) {
    EXPECT_TRUE(program.waitForLog("ZorivanLorix::LoginView shown")) << program.log().toStdString();
    EXPECT_TRUE(program.focusMainWindow());
    EXPECT_TRUE(program.type(email));
    EXPECT_TRUE(program.key(QStringLiteral("Tab")));
    EXPECT_TRUE(program.type(password));
    EXPECT_TRUE(program.key(QStringLiteral("Return")));
}

// The package as the content list offers it: the served archive's own size, digest and description.
inline PayloadPackage listedPackage(const ServedPackage& served, bool required = true) {
    PayloadPackage listed{served.id, served.name, required ? QStringLiteral("true") : QStringLiteral("false"),
                          served.fileSizeUncompressed};
    listed.md5 = served.md5;
    listed.fileSize = served.fileSize;
    listed.installXML = served.installXML;
    return listed;
}

class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "a journey runs under xvfb-run";
        ASSERT_TRUE(world.ready());
    }
    void TearDown() override {
        for (const QString& error : world.protocolErrors())
            ADD_FAILURE() << "a stand-in found a protocol error: " << error.toStdString();
        if (HasFailure() && program)
            world.report(*program,
                         QString::fromLatin1(
                             ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()));
        program.reset();
    }

    void start(const QStringList& arguments = {},
               const QProcessEnvironment& environment = QProcessEnvironment()) {
        program.reset(new Program(world.settingsFolder(), journeyDisplay(), arguments, environment));
        m_mark = 0;
    }
    // Waits until the page is shown after the user's last action and its window has the keyboard.
    void reach(const QByteArray& page) {
        ASSERT_TRUE(pollUntil(
            [&] { return program->log().indexOf(page + " shown", m_mark) >= 0 || !program->running(); },
            kJourneyPatienceMs))
            << "waiting for " << page.constData();
        ASSERT_GE(program->log().indexOf(page + " shown", m_mark), 0)
            << "the program ended before " << page.constData();
        // The first page logs itself before the window is mapped.
        ASSERT_TRUE(pollUntil([&] { return !program->mainWindowId().isEmpty(); }));
        ASSERT_TRUE(program->focusMainWindow());
    }
    // The pages shown since the user's last action, in order.
    QStringList pagesSinceLastAction() const {
        QStringList pages;
        for (const QByteArray& line : program->log().mid(m_mark).split('\n')) {
            const int begin = line.indexOf("ZorivanLorix::");
            const int end = line.indexOf(" shown<");
            if (begin >= 0 && end > begin)
                pages << QString::fromLatin1(line.mid(begin, end - begin));
        }
        return pages;
    }
    // From here on, reach() waits for what the user's next action brings.
    void markAction() { m_mark = program->log().size(); }
    // A picture of the screen for the person who reviews the journey:
    // screenshots/journeys/<journey>-<page>.png in the build tree (the pages README shows are copied from
    // there by scripts/screenshots); its path.
    QString picture(const QString& page) {
        const QString folder = QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys");
        QDir().mkpath(folder);
        const QString path =
            folder + QLatin1Char('/') +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
            QLatin1Char('-') + page + QStringLiteral(".png");
        program->mainWindowScreenshot(path);
        return path;
    }
    // Presses the keys (X names, blank-separated) once the page is shown, after its picture.
    void pressOn(const QByteArray& page, const QString& keys, const QString& pictureName) {
        reach(page);
        picture(pictureName);
        markAction();
        ASSERT_TRUE(program->key(keys));
    }
    bool click(const QPoint& at) { return program->clickAt(at.x(), at.y()); }
    // Clicks at the point until the log holds the line (the window's controls stay off while the
    // program is busy).
    void clickUntil(const QPoint& at, const QByteArray& line) {
        const qsizetype from = program->log().size();
        const auto logged = [&] { return program->log().indexOf(line, from) >= 0; };
        ASSERT_TRUE(repeatUntil([&] { click(at); }, logged)) << "waiting for " << line.constData();
    }
    // The process id of the program's back end, 0 when none runs.
    qint64 backEnd() const {
        for (const QString& process : world.leftRunning()) {
            if (process.endsWith(QLatin1String(" LorixCLI")))
                return process.section(QLatin1Char(' '), 0, 0).toLongLong();
        }
        return 0;
    }
    // The process's state letter ("R", "S", "T" stopped, "Z" waiting to be reaped); "" when it is gone.
    static QByteArray state(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close < 0 ? QByteArray() : text.mid(close + 2, 1);
    }
    static bool dead(qint64 pid) { return state(pid).isEmpty() || state(pid) == "Z"; }
    // The environment of a program whose back end halts (SIGSTOP) once it has removed `removals` entries
    // below `folder` (tests/support/stopping_removals.cpp): a test then finds the device as a back end
    // killed at that moment of its work leaves it, whatever the machine's speed.
    static QProcessEnvironment haltingAfterRemovals(const QString& folder, int removals) {
        QProcessEnvironment halting;
        halting.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LORIX_STOPPING_REMOVALS));
        halting.insert(QStringLiteral("LORIX_STOP_BELOW"), QFileInfo(folder).canonicalFilePath());
        halting.insert(QStringLiteral("LORIX_STOP_AFTER_REMOVALS"), QString::number(removals));
        halting.insert(QStringLiteral("LORIX_STOP_SIGNAL"), QString::number(SIGSTOP));
        return halting;
    }
    // Whether a back end of the program still runs.
    bool backEndRunning() const {
        for (const QString& process : world.leftRunning()) {
            if (process.endsWith(QLatin1String(" LorixCLI")))
                return true;
        }
        return false;
    }

    // File › Exit, OK on the question (the one that ejects the device when a device is connected); the
    // program ends with exit code 0, its segment gone and nothing of it left running. With doNotAskAgain
    // the user ticks "Don't ask me again!" on the question that ejects the device first.
    void exitAsAUser(bool doNotAskAgain = false) {
        markAction();
        const auto asked = [&] {
            const QStringList pages = pagesSinceLastAction();
            return pages.contains(QStringLiteral("ZorivanLorix::ExitView")) ||
                   pages.contains(QStringLiteral("ZorivanLorix::ExitViewRemoveDevice"));
        };
        // Exit is the last entry of the File menu.
        ASSERT_TRUE(repeatUntil(
            [&] {
                click(places::fileMenu);
                program->key(QStringLiteral("Up Return"));
            },
            asked, 60000));
        picture(QStringLiteral("exit-question"));
        if (doNotAskAgain) {
            ASSERT_TRUE(
                pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::ExitViewRemoveDevice")));
            ASSERT_TRUE(click(places::removeDoNotAskAgain));
        }
        ASSERT_TRUE(click(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::ExitView"))
                              ? places::exitOk
                              : places::removeOk));
        EXPECT_EQ(program->waitForExit(), 0);
        EXPECT_FALSE(QFile::exists(world.segment())) << world.segment().toStdString();
        EXPECT_TRUE(pollUntil([&] { return world.leftRunning().isEmpty(); }, 30000))
            << world.leftRunning().join(QLatin1Char(',')).toStdString();
    }

    JourneyWorld world;
    std::unique_ptr<Program> program;

private:
    qsizetype m_mark = 0;

protected:
    // Does the action until the page it opens is shown (see repeatUntil).
    void repeatUntilShown(const std::function<void()>& action, const QByteArray& page) {
        markAction();
        ASSERT_TRUE(
            repeatUntil(action, [&] { return pagesSinceLastAction().contains(QString::fromLatin1(page)); }))
            << "waiting for " << page.constData();
        reach(page);
    }
    // An entry of the File menu, chosen again until its page shows: its entries stay off until the device
    // is known (a click that finds no menu lands on the logo, one on an open menu's title closes it for
    // the next round).
    void chooseFromFileMenu(const QPoint& entry, const QByteArray& page) {
        repeatUntilShown(
            [&] {
                click(places::fileMenu);
                click(entry);
            },
            page);
    }
    // A menu entry or button clicked until its page shows: while the program is busy its controls are off
    // and a click is lost.
    void choose(const QPoint& at, const QByteArray& page) {
        markAction();
        const auto shown = [&] { return pagesSinceLastAction().contains(QString::fromLatin1(page)); };
        ASSERT_TRUE(repeatUntil([&] { click(at); }, shown, kJourneyPatienceMs, 5000))
            << "the clicks did not bring " << page.constData();
        reach(page);
    }
    // From the welcome page through My system to the backup overview, where the user creates the device's
    // backup under the name it proposes: the back end makes it, and its confirmation is closed.
    void createBackupFromWelcome() {
        ASSERT_NO_FATAL_FAILURE(choose(places::mySystemMenu, "ZorivanLorix::MySystemView"));
        ASSERT_NO_FATAL_FAILURE(choose(places::backupMenu, "ZorivanLorix::BackupManagerView"));
        ASSERT_NO_FATAL_FAILURE(choose(places::createNewBackup, "ZorivanLorix::CreateBackupView"));
        markAction();
        ASSERT_TRUE(click(places::createBackupNext));
        ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::GeneralConfirmationView"));
        ASSERT_TRUE(program->log().contains("Backend exit value 0 for MAKE_BACKUP")) << program->log().constData();
        ASSERT_TRUE(click(places::messageOk));
    }
    // The file dialog whose title matches `title` (a pattern) gets the path typed into its name field, as a
    // user picks a file or folder without browsing to it.
    void typeIntoFileDialog(const QString& title, const QString& path) {
        QString dialog;
        ASSERT_TRUE(pollUntil(
            [&] {
                dialog = QString::fromLatin1(
                    program
                        ->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), title})
                        .trimmed());
                return !dialog.isEmpty() && !dialog.contains(QLatin1Char('\n'));
            },
            kJourneyPatienceMs))
            << "no file dialog " << title.toStdString();
        bool focused = false;
        program->xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}, &focused);
        ASSERT_TRUE(focused);
        ASSERT_TRUE(program->key(QStringLiteral("ctrl+a")));
        // Typed briskly: a path is long, and the journey has its time.
        bool typed = false;
        program->xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), path},
                         &typed);
        ASSERT_TRUE(typed);
        ASSERT_TRUE(program->key(QStringLiteral("Return")));
        ASSERT_TRUE(pollUntil(
            [&] {
                return program
                    ->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), title})
                    .trimmed()
                    .isEmpty();
            },
            kJourneyPatienceMs))
            << "the file dialog stayed open";
    }

    // Clicks at a control until the page it opens is shown, and takes the page's picture.
    void clickUntilShown(const QPoint& at, const QByteArray& page, const QString& pictureName) {
        repeatUntilShown([&] { click(at); }, page);
        picture(pictureName);
        markAction();
    }
};

} // namespace ZorivanLorix
