// The integrity-check question: Yes and No answer it, an abort leaves it without an answer (and says
// so), and every question shows and hides the pop-up once with the window's controls off meanwhile.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "gui/views/common/IntegrityCheckPopUp.h"
#include "tests/support/gui/ViewTesting.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

TEST(IntegrityCheckPopUpTest, TheAnswerIsTheButtonAndAnAbortIsReportedAsNoAnswer) {
    WorkAreaDouble work;
    QWidget window;
    auto* popUp = new IntegrityCheckPopUp(&window);
    popUp->setWorkArea(&work);
    window.show();
    QSignalSpy shown(popUp, &IntegrityCheckPopUp::shown);
    QSignalSpy hidden(popUp, &IntegrityCheckPopUp::hidden);
    const auto askWhile = [popUp](const std::function<void()>& act) {
        QTimer::singleShot(0, popUp, act);
        return popUp->ask();
    };

    EXPECT_FALSE(askWhile([popUp]() { popUp->abort(); })) << "nothing answered yet";
    EXPECT_TRUE(popUp->wasAborted());
    EXPECT_TRUE(askWhile([popUp]() { child<QPushButton>(*popUp, "yes")->click(); }));
    EXPECT_FALSE(popUp->wasAborted());
    EXPECT_EQ(child<QPushButton>(*popUp, "yes")->text(), "1810||Yes");
    // The last answer stays, but it answers no question the user saw.
    EXPECT_TRUE(askWhile([popUp]() { popUp->abort(); }));
    EXPECT_TRUE(popUp->wasAborted());
    EXPECT_FALSE(askWhile([popUp]() { child<QPushButton>(*popUp, "no")->click(); }));
    EXPECT_FALSE(popUp->wasAborted());

    EXPECT_EQ(shown.count(), 4);
    EXPECT_EQ(hidden.count(), 4 + 2) << "and once more for each abort";
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(work.calls.count(QStringLiteral("busy")), 4);
    EXPECT_EQ(work.calls.count(QStringLiteral("not busy")), 4);
}

} // namespace
} // namespace ZorivanLorix
