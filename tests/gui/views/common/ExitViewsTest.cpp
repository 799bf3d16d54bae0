// The two exit questions: the answer's signals in their order (the kept setting before the exit), a
// Cancel that ignores the box, and every showing starting with the box cleared.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>

#include "gui/views/common/ExitView.h"
#include "gui/views/common/ExitViewRemoveDevice.h"

namespace ZorivanLorix {
namespace {

template <class View>
QStringList answer(View& view, bool ticked, const char* button, const char* exitSignalName) {
    QStringList emitted;
    QObject listening; // the connections end with the answer
    QObject::connect(&view, &View::doNotAskOnExitChecked_signal, &listening,
                     [&]() { emitted << "don't ask"; });
    QObject::connect(&view, &View::cancelButton_clicked, &listening, [&]() { emitted << "cancel"; });
    QObject::connect(&view, &View::hidden, &listening, [&]() { emitted << "hidden"; });
    QObject::connect(&view, &View::shown, &listening, [&]() { emitted << "shown"; });
    if constexpr (std::is_same_v<View, ExitView>)
        QObject::connect(&view, &ExitView::exitButton_clicked, &listening,
                         [&]() { emitted << exitSignalName; });
    else
        QObject::connect(&view, &ExitViewRemoveDevice::exitWithRemoveDevice_clicked, &listening,
                         [&]() { emitted << exitSignalName; });
    view.show();
    view.template findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->setChecked(ticked);
    view.template findChild<QAbstractButton*>(QLatin1String(button))->click();
    return emitted;
}

template <class View> void checkAnswers(const char* exitSignalName) {
    const QString exit = QLatin1String(exitSignalName);
    {
        View view;
        EXPECT_EQ(answer(view, false, "okButton", exitSignalName), (QStringList{"shown", exit, "hidden"}));
    }
    {
        View view;
        EXPECT_EQ(answer(view, true, "okButton", exitSignalName),
                  (QStringList{"shown", "don't ask", exit, "hidden"}));
        // The view never hides itself: its owner does.
        EXPECT_TRUE(view.isVisible());
    }
    {
        View view;
        EXPECT_EQ(answer(view, true, "cancelButton", exitSignalName),
                  (QStringList{"shown", "cancel", "hidden"}));
        view.hide();
        view.show();
        EXPECT_FALSE(view.template findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->isChecked());
        EXPECT_EQ(view.template findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->accessibleName(),
                  QStringLiteral("askOnExitCheckBox"));
    }
}

TEST(ExitViewsTest, TheAnswersComeInTheirOrderAndEachShowingClearsTheBox) {
    checkAnswers<ExitView>("exit");
    checkAnswers<ExitViewRemoveDevice>("exit and remove");
    EXPECT_EQ(ExitView().accessibleName(), QStringLiteral("ZorivanLorix::ExitView"));
    EXPECT_EQ(ExitViewRemoveDevice().accessibleName(), QStringLiteral("ZorivanLorix::ExitViewRemoveDevice"));
}

} // namespace
} // namespace ZorivanLorix
