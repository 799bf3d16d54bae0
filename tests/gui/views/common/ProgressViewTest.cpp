// The progress and wait pages: bar values, steps, transfer details and cancel, a change of language,
// the wait animation and the line a waiting close shows; and both pictured as the user sees them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {
namespace {

// Puts the progress and wait pages into a plain window, calls their setters and reads the result
// from the child widgets, found by object name. The window must be shown, because Qt reports a
// child as visible only when its parents are too. A LanguageChange event sent by hand makes the
// pages set their texts anew; without a translator these are the source strings with their number
// prefix. The last test installs a translator and an application-wide style sheet, saves pictures
// without comparing them, and has to undo both at its end.
QLabel* label(QWidget& view, const char* name) {
    return view.findChild<QLabel*>(QLatin1String(name));
}

class ProgressViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(724, 587);
        view.show();
        window.show();
    }
    QProgressBar* overall() { return view.findChild<QProgressBar*>(QStringLiteral("progressBar")); }
    QWidget window;
    // Must stay declared after `window`: members are destroyed in reverse order, so the view
    // leaves its parent before the window goes. The other way round the window would delete an
    // object that is not on the heap.
    ProgressView view{&window};
};

TEST_F(ProgressViewTest, BarsTakeOnlyValuesUpTo100) {
    // Hidden first, so that the visibility afterwards shows whether the call displayed the bar.
    overall()->hide();
    view.setOverallProgress(100);
    EXPECT_EQ(overall()->value(), 100);
    EXPECT_TRUE(overall()->isVisible());
    // A value out of range is dropped whole: it is not clamped, the bar keeps its 100, and the
    // call does not show the bar either.
    for (int value : {101, -1}) {
        overall()->hide();
        view.setOverallProgress(value);
        EXPECT_EQ(overall()->value(), 100) << value;
        EXPECT_FALSE(overall()->isVisible()) << value;
    }
}

TEST_F(ProgressViewTest, StepsByNumberOneToFive) {
    view.hideSteps();
    // Steps count from 1 to 5, so 0 and 6 lie just outside and must neither fail nor show one of
    // the existing steps.
    view.showStep(0, QStringLiteral("zero"));
    view.showStep(6, QStringLiteral("six"));
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(label(view, qPrintable(QStringLiteral("label_%1").arg(n)))->isVisible());
        EXPECT_FALSE(label(view, qPrintable(QStringLiteral("ico_%1").arg(n)))->isVisible());
    }
    // Steps are independent of each other: showing 2 and 5 leaves 1 and 3 hidden.
    view.showStep(2, QStringLiteral("Downloading..."));
    view.showStep(5, QStringLiteral("Installing..."));
    EXPECT_TRUE(label(view, "label_2")->isVisible());
    EXPECT_TRUE(label(view, "ico_2")->isVisible());
    EXPECT_EQ(label(view, "label_5")->text(), QStringLiteral("Installing..."));
    EXPECT_TRUE(label(view, "ico_5")->isVisible());
    EXPECT_FALSE(label(view, "label_1")->isVisible());
    EXPECT_FALSE(label(view, "label_3")->isVisible());
}

TEST_F(ProgressViewTest, TransferDetailsAndCancel) {
    view.hideTransferDetails();
    // Showing one detail brings back that label alone; speed and remaining time stay hidden until
    // their own calls.
    view.showAmount(QStringLiteral("1.00 MB / 2.00 MB"));
    EXPECT_TRUE(label(view, "label_amount")->isVisible());
    EXPECT_TRUE(label(view, "label_amount")->alignment() & Qt::AlignRight);
    EXPECT_FALSE(label(view, "label_downloadSpeed")->isVisible());
    EXPECT_FALSE(label(view, "label_timeRemaining")->isVisible());

    QSignalSpy pressed(&view, &ProgressView::cancelButtonPressed_signal);
    auto* cancel = view.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    view.setCancelButtonDisabled(true);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 0);
    view.setCancelButtonDisabled(false);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Each click sends; the view does not lock its cancel button after the first, so a caller that
    // wants one request has to disable it.
    EXPECT_EQ(pressed.count(), 2);
}

TEST_F(ProgressViewTest, ALanguageChangePutsTheFormTextsBackAndEmptiesTheRest) {
    view.setTitle(QStringLiteral("Create backup"));
    view.hideSteps();
    view.showStep(1, QStringLiteral("Creating backup..."));
    view.showMoreInfo(QStringLiteral("Backup b1"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    EXPECT_EQ(label(view, "title")->text(), QStringLiteral("1351||Operation in progress"));
    EXPECT_TRUE(label(view, "label_1")->text().isEmpty());
    // Only the texts are reset. The step stays on display with an empty label until the caller
    // sets its text again.
    EXPECT_TRUE(label(view, "ico_1")->isVisible());
    EXPECT_TRUE(label(view, "moreInfoLabel")->text().isEmpty());
}

TEST(WaitViewTest, TheAnimationRunsWhileShown) {
    QWidget window;
    WaitView view(&window);
    window.show();
    // The view became visible along with its window, so it is hidden to start from a stopped
    // animation.
    view.hide();
    auto* icon = view.findChild<QLabel*>(QStringLiteral("iconLabel"));
    ASSERT_NE(icon->movie(), nullptr);
    EXPECT_NE(view.animation()->state(), QMovie::Running);
    QSignalSpy shown(&view, &WaitView::shown);
    view.show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(shown.count(), 1);
    // The file name is printed on failure, because a movie whose file cannot be read does not
    // reach the running state.
    EXPECT_EQ(view.animation()->state(), QMovie::Running) << qPrintable(view.animation()->fileName());
    view.hide();
    EXPECT_EQ(view.animation()->state(), QMovie::NotRunning);

    const QString before = view.animation()->fileName();
    // An empty name is ignored and the current animation stays.
    view.setMovie(QString());
    EXPECT_EQ(view.animation()->fileName(), before);
    view.setMovie(QStringLiteral("/elsewhere/other.gif"));
    EXPECT_EQ(view.animation()->fileName(), QStringLiteral("/elsewhere/other.gif"));
    // Read by name through Qt's property system, which must give the same file as the setter
    // stored.
    EXPECT_EQ(view.property("movie").toString(), QStringLiteral("/elsewhere/other.gif"));

    view.setAdditionalInfo(QStringLiteral("Reading backup information."));
    // Unlike the closing line tested below, the caller's additional line does not survive a
    // language change; the form's text replaces it.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("aditionalInfoLabel"))->text(),
              QStringLiteral("1379||Aditional Information"));
}

// While a close of the program waits for the step under way, the box's first line says so in place of
// "Please wait", through a change of language too; the caller's line stays.
TEST(WaitViewTest, WhileACloseWaitsTheFirstLineSaysSo) {
    QWidget window;
    WaitView view(&window);
    auto* first = view.findChild<QLabel*>(QStringLiteral("label"));
    auto* second = view.findChild<QLabel*>(QStringLiteral("aditionalInfoLabel"));
    EXPECT_EQ(first->text(), QStringLiteral("1378||Please wait"));
    view.setAdditionalInfo(QStringLiteral("1271||Getting server information"));
    view.setClosing(true);
    EXPECT_EQ(first->text(), QStringLiteral("1911||Closing when this step ends..."));
    EXPECT_EQ(second->text(), QStringLiteral("1271||Getting server information"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    // The waiting state is kept in the view, so setting the texts anew picks the closing line
    // again and not "Please wait".
    EXPECT_EQ(first->text(), QStringLiteral("1911||Closing when this step ends..."));
    view.setClosing(false);
    EXPECT_EQ(first->text(), QStringLiteral("1378||Please wait"));
}

// The two views as the user sees them in the window, English texts and the default style sheet.
TEST(ProgressScreenshots, ProgressAndWaitViews) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    // Holds for the whole application, and other tests compare untranslated source strings, hence
    // the removal at the end.
    QApplication::installTranslator(&english);
    QFile sheet(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/css/LorixCSS.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));

    QWidget window;
    window.resize(724, 587);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* area = new QWidget(&window);
    grid->addWidget(area, 0, 0);
    auto* wait = new WaitView(&window);
    // Shares the grid cell with `area`, so the two overlap at full size and the one raised last
    // covers the other.
    grid->addWidget(wait, 0, 0);
    auto* progress = new ProgressView(area);
    window.show();
    // Showing the window also showed the wait page, which would lie over the progress page in the
    // first picture.
    wait->hide();

    progress->setTitle(
        QCoreApplication::translate("ZorivanLorix::StatusProgress", "1267||2. Download and installation"));
    progress->showMoreInfo(QStringLiteral("Europe Maps 2024.Q3"));
    progress->hideSteps();
    progress->showStep(1,
                       QCoreApplication::translate("ZorivanLorix::StatusProgress", "1273||Downloading..."));
    progress->showStep(2, QCoreApplication::translate("ZorivanLorix::StatusProgress", "1275||Installing..."));
    progress->setOverallProgress(67);
    progress->setCurrentProgress(30);
    progress->hideTransferDetails();
    progress->showDownloadSpeed(
        QCoreApplication::translate("ZorivanLorix::StatusProgress", "1282||Time remaining: [Time] s")
            .replace(QStringLiteral("[Time]"), QStringLiteral("42")));
    progress->showAmount(QStringLiteral("1234.5 MB / 2860.12 MB"));
    progress->setCancelButtonDisabled(true);
    progress->raiseAndShowView();
    // Lets pending layout and style work finish before the window is grabbed.
    QApplication::processEvents();
    window.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/progress-view.png"));

    wait->setAdditionalInfo(
        QCoreApplication::translate("ZorivanLorix::StatusProgress", "1290||Reading backup information."));
    wait->raiseView();
    wait->show();
    QApplication::processEvents();
    window.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/wait-view.png"));
    // A close asked for meanwhile: the program closes once the step ends.
    wait->setAdditionalInfo(
        QCoreApplication::translate("ZorivanLorix::StatusProgress", "1271||Getting server information"));
    wait->setClosing(true);
    QApplication::processEvents();
    window.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/wait-view-closing.png"));

    // The style sheet belongs to the application and would otherwise stay in force for tests that
    // run later.
    qApp->setStyleSheet(QString());
    QApplication::removeTranslator(&english);
}

} // namespace
} // namespace ZorivanLorix
