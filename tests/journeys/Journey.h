#pragma once
// What every journey does as a user: starts the real Lorix in its world on the X server xvfb-run gave
// the journey, presses keys and clicks once the page log says the page they are meant for is shown,
// and ends as a user ends (File › Exit, the exit question, OK). A failed journey reports where it
// stopped.

#include "tests/journeys/JourneyWorld.h"

namespace ZorivanLorix {

// The File menu's title on the main window; Exit is the last entry of its menu.
inline const QPoint kFileMenu(19, 9);
// The exit question's OK on the main window.
inline const QPoint kExitOk(561, 414);

class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "a journey runs under xvfb-run";
        ASSERT_TRUE(world.ready());
    }
    void TearDown() override {
        if (HasFailure() && program)
            world.report(*program, QString::fromLatin1(
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        for (const QString& error : world.protocolErrors())
            ADD_FAILURE() << "a stand-in found a protocol error: " << error.toStdString();
        program.reset();
    }

    void start(const QStringList& arguments = {}) {
        program.reset(new Program(world.settingsFolder(), QString::fromLocal8Bit(qgetenv("DISPLAY")), arguments));
    }
    // Waits until the page is shown and its window has the keyboard.
    void reach(const QByteArray& page) {
        ASSERT_TRUE(program->waitForLog(page + " shown")) << "waiting for " << page.constData();
        // The first page logs itself before the window is mapped.
        ASSERT_TRUE(waitUntil([&] { return !program->mainWindowId().isEmpty(); }));
        ASSERT_TRUE(program->focusMainWindow());
    }
    // A picture of the screen for the person who reviews the journey.
    void picture(const QString& name) {
        const QString folder = QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys");
        QDir().mkpath(folder);
        program->screenshot(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Presses the keys (X names, blank-separated) once the page is shown, after its picture.
    void pressOn(const QByteArray& page, const QString& keys, const QString& pictureName) {
        reach(page);
        picture(pictureName);
        ASSERT_TRUE(program->key(keys));
    }
    bool click(const QPoint& at) { return program->clickAt(at.x(), at.y()); }

    // File › Exit, OK on the question; the program ends with exit code 0, its segment gone and nothing of
    // it left running.
    void exitAsAUser() {
        const int asked = program->count("ZorivanLorix::ExitView shown");
        // The menu's pop-up is no window to wait for: the choice is made again until the question shows.
        ASSERT_TRUE(waitUntil([&] {
            click(kFileMenu);
            program->key(QStringLiteral("Up Return"));
            return program->waitForLog("ZorivanLorix::ExitView shown", asked, 3000);
        }));
        picture(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                QStringLiteral("-exit"));
        ASSERT_TRUE(click(kExitOk));
        EXPECT_EQ(program->waitForExit(), 0);
        EXPECT_FALSE(QFile::exists(world.segment())) << world.segment().toStdString();
        EXPECT_TRUE(waitUntil([&] { return world.leftRunning().isEmpty(); }, 30000))
            << world.leftRunning().join(QLatin1Char(',')).toStdString();
    }

    JourneyWorld world;
    std::unique_ptr<Program> program;
};

} // namespace ZorivanLorix
