// The view framework: a run ends with the result a button stored, or with None when aborted.
#include <gtest/gtest.h>

#include <QTimer>

#include "gui/views/common/AbstractView.h"

using namespace ZorivanLorix;

namespace {
class ViewDouble : public AbstractView {
public:
    void setModel(boost::shared_ptr<Model>) override {}
    void press(int result) { finish(result); }
};
} // namespace

TEST(AbstractViewTest, ARunReturnsTheButtonsResultAndRestsAtNone) {
    ViewDouble view;
    QTimer::singleShot(0, &view, [&] {
        EXPECT_TRUE(view.isVisible());
        view.press(ViewResultRetry);
    });
    EXPECT_EQ(view.showModal(), ViewResultRetry);
    EXPECT_FALSE(view.isVisible());
    // The next run starts from None again: an abort returns it.
    QTimer::singleShot(0, &view, [&] { view.abort(); });
    EXPECT_EQ(view.showModal(), ViewResultNone);
    EXPECT_NE(view.getModel(), nullptr);
}

TEST(AbstractViewTest, AbortBeforeARunOrAfterAButtonEndsWithNone) {
    ViewDouble view;
    view.show();
    view.abort(); // not running: hidden, nothing stored
    EXPECT_FALSE(view.isVisible());
    bool stillWaiting = false;
    QTimer::singleShot(0, &view, [&] {
        stillWaiting = view.isVisible(); // the earlier abort did not end this run
        view.press(ViewResultOk);
        view.abort(); // after the button, before the run returned
    });
    EXPECT_EQ(view.showModal(), ViewResultNone);
    EXPECT_TRUE(stillWaiting);
}
