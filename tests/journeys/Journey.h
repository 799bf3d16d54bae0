#pragma once
// What every journey does as a user: starts the real Lorix in its world on the X server xvfb-run gave
// the journey, presses keys and clicks once the page log says the page they are meant for is shown,
// and ends as a user ends (File › Exit, the exit question, OK). A failed journey reports where it
// stopped.

#include <QPoint>
#include <functional>

#include "tests/journeys/JourneyWorld.h"

namespace ZorivanLorix {

// The File menu's title on the main window; Exit is the last entry of its menu.
inline const QPoint kFileMenu(19, 9);
// How long one step of a journey may take: a failed step still leaves the journey time to report.
inline constexpr int kJourneyPatienceMs = 45000;
// Places on the main window that several journeys use: the side menu's "Download Maps & Services", the
// download button of the download list's first row, Next of the selected download, OK of a delete
// question, and the button of a message page.
inline const QPoint kDownloadMenu(174, 185);
inline const QPoint kFirstRowDownload(850, 264);
inline const QPoint kSelectedDownloadNext(912, 655);
inline const QPoint kQuestionOk(770, 346);
inline const QPoint kMessageOk(600, 342);
// OK of the exit question on the main window, and of the one that ejects the connected device.
inline const QPoint kExitOk(561, 414);
inline const QPoint kRemoveOk(560, 417);
// "Don't ask me again!" on the question that ejects the device.
inline const QPoint kRemoveDoNotAskAgain(541, 388);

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
            world.report(*program, QString::fromLatin1(
                                       ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()));
        program.reset();
    }

    void start(const QStringList& arguments = {}) {
        program.reset(new Program(world.settingsFolder(), QString::fromLocal8Bit(qgetenv("DISPLAY")), arguments));
        m_mark = 0;
    }
    // Waits until the page is shown after the user's last action and its window has the keyboard.
    void reach(const QByteArray& page) {
        ASSERT_TRUE(waitUntil([&] { return program->log().indexOf(page + " shown", m_mark) >= 0 || !program->running(); },
                              kJourneyPatienceMs))
            << "waiting for " << page.constData();
        ASSERT_GE(program->log().indexOf(page + " shown", m_mark), 0) << "the program ended before " << page.constData();
        // The first page logs itself before the window is mapped.
        ASSERT_TRUE(waitUntil([&] { return !program->mainWindowId().isEmpty(); }));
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
    // A picture of the screen for the person who reviews the journey: screenshots/journeys/<journey>-<page>.png
    // in the build tree (the pages README shows are copied from there by scripts/screenshots).
    void picture(const QString& page) {
        const QString folder = QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys");
        QDir().mkpath(folder);
        program->mainWindowScreenshot(folder + QLatin1Char('/') +
                            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                            QLatin1Char('-') + page + QStringLiteral(".png"));
    }
    // Presses the keys (X names, blank-separated) once the page is shown, after its picture.
    void pressOn(const QByteArray& page, const QString& keys, const QString& pictureName) {
        reach(page);
        picture(pictureName);
        markAction();
        ASSERT_TRUE(program->key(keys));
    }
    bool click(const QPoint& at) { return program->clickAt(at.x(), at.y()); }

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
        // The menu's pop-up is no window to wait for, and its entries stay off while the program is busy:
        // the choice is made again until the question shows.
        ASSERT_TRUE(waitUntil([&] {
            if (asked())
                return true;
            click(kFileMenu);
            program->key(QStringLiteral("Up Return"));
            return waitUntil(asked, 3000);
        }, 60000));
        picture(QStringLiteral("exit-question"));
        if (doNotAskAgain) {
            ASSERT_TRUE(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::ExitViewRemoveDevice")));
            ASSERT_TRUE(click(kRemoveDoNotAskAgain));
        }
        ASSERT_TRUE(click(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::ExitView")) ? kExitOk : kRemoveOk));
        EXPECT_EQ(program->waitForExit(), 0);
        EXPECT_FALSE(QFile::exists(world.segment())) << world.segment().toStdString();
        EXPECT_TRUE(waitUntil([&] { return world.leftRunning().isEmpty(); }, 30000))
            << world.leftRunning().join(QLatin1Char(',')).toStdString();
    }

    JourneyWorld world;
    std::unique_ptr<Program> program;

private:
    qsizetype m_mark = 0;

protected:
    // Does the action until the page it opens is shown: the program keeps its controls off while it is
    // busy (the start's queries and device recognition go on after its first page), and the action then
    // does nothing.
    void repeatUntilShown(const std::function<void()>& action, const QByteArray& page) {
        markAction();
        const auto shown = [&] { return pagesSinceLastAction().contains(QString::fromLatin1(page)); };
        ASSERT_TRUE(waitUntil([&] {
            if (shown())
                return true;
            action();
            return waitUntil(shown, 3000);
        }, kJourneyPatienceMs)) << "waiting for " << page.constData();
        reach(page);
    }
    // An entry of the File menu, chosen again until its page shows: the menu's pop-up is no window to wait
    // for, and its entries stay off until the device is known (a click that finds no menu lands on the
    // logo, one on an open menu's title closes it for the next round).
    void chooseFromFileMenu(const QPoint& entry, const QByteArray& page) {
        repeatUntilShown([&] {
            click(kFileMenu);
            click(entry);
        }, page);
    }
    // Clicks at a control until the page it opens is shown, and takes the page's picture.
    void clickUntilShown(const QPoint& at, const QByteArray& page, const QString& pictureName) {
        repeatUntilShown([&] { click(at); }, page);
        picture(pictureName);
        markAction();
    }
};

} // namespace ZorivanLorix
