// The restore's message page: what a new page hides, the buttons only report, a hidden Back stays
// hidden, and a link goes to the desktop's browser without a signal.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/restore/ValidationView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// The restore's pages follow one another in the same place: the icon, the title and "Step n of 5" do not
// move between the message pages and the steps' own pages.
TEST(MessageViewTest, TheIconTitleAndStepSitWhereTheStepsPagesHaveThem) {
    MessageView message;
    DeviceRestoreSelectPath select;
    ListSelectionView list;
    ValidationView validation;
    const auto at = [](const QWidget& page, const char* name) {
        const QWidget* child = page.findChild<QWidget*>(QLatin1String(name));
        return child ? child->geometry() : QRect();
    };
    const QRect step = at(message, "stepNumberLabel");
    for (const QWidget* page : {static_cast<const QWidget*>(&select), static_cast<const QWidget*>(&list),
                                static_cast<const QWidget*>(&validation)}) {
        SCOPED_TRACE(page->metaObject()->className());
        EXPECT_EQ(at(message, "iconLabel"), at(*page, "iconLabel"));
        EXPECT_EQ(at(message, "titleLabel").topLeft(), at(*page, "titleLabel").topLeft());
        const QRect pageStep = page == &validation ? at(*page, "stepNumberLabel") : at(*page, "label");
        EXPECT_EQ(step, pageStep);
    }
}

TEST(MessageViewTest, TheButtonsOnlyReportAndAHiddenBackStaysHidden) {
    QWidget workArea;
    auto* view = new MessageView(&workArea);
    workArea.show();
    view->show();
    EXPECT_FALSE(child<QWidget>(*view, "cancelButton")->isVisible());
    EXPECT_FALSE(child<QWidget>(*view, "stepNumberLabel")->isVisible());

    QSignalSpy next(view, &MessageView::nextSelected);
    QSignalSpy cancel(view, &MessageView::cancelSelected);
    QSignalSpy back(view, &MessageView::backSelected);
    view->showCancelButton();
    view->hideBackButton();
    child<QPushButton>(*view, "nextButton")->click();
    child<QPushButton>(*view, "cancelButton")->click();
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_TRUE(view->isVisible());
    view->hide();
    view->show();
    EXPECT_FALSE(child<QWidget>(*view, "backButton")->isVisible());
    EXPECT_EQ(back.count(), 0);
}

TEST(MessageViewTest, ALinkInTheTextOpensTheDesktopsBrowser) {
    RegisteredDesktop desktop;
    QWidget workArea;
    auto* view = new MessageView(&workArea);
    view->setText(QStringLiteral("<a href=\"https://help.test/restore\">help</a>"));
    QSignalSpy next(view, &MessageView::nextSelected);
    Q_EMIT child<QLabel>(*view, "textLabelDRP")->linkActivated(QStringLiteral("https://help.test/restore"));
    ASSERT_EQ(desktop.opened().size(), 1);
    EXPECT_EQ(desktop.opened()[0].toString(), "https://help.test/restore");
    EXPECT_EQ(next.count(), 0);
}

} // namespace
} // namespace ZorivanLorix
