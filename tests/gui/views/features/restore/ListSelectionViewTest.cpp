// The wizard's registration page: a registration the server cannot restore cannot be chosen, Next
// waits for a new choice after every show and after every Next, an empty page relabelled Retry can be
// used, and the advice text's links go to the opener.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/views/features/device/RegistrationSelectionComponentView.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

class ListSelectionViewTest : public ::testing::Test {
protected:
    // The page is given the addresses of the elements in entries. The vector is therefore a member
    // declared before view, so it is destroyed after it, and it must not grow while the addresses
    // are being collected.
    void fill() {
        entries = {{QStringLiteral("My car"), QStringLiteral("QX7 Truck"), QStringLiteral("EU 20"), true},
                   {QStringLiteral("Bike"), QStringLiteral("QX6"), QStringLiteral("AU"), false},
                   {QStringLiteral("Van"), QStringLiteral("QX7"), QString(), true}};
        QList<RegistrationListEntry*> rows;
        for (RegistrationListEntry& entry : entries)
            rows << &entry;
        view.setRegistrations(rows);
    }
    RegistrationSelectionComponentView* row(int position) {
        return rowOf<RegistrationSelectionComponentView>(view, "listWidget", position);
    }
    QPushButton* next() { return child<QPushButton>(view, "nextButton"); }

    QVector<RegistrationListEntry> entries;
    ListSelectionView view;
};

TEST_F(ListSelectionViewTest, AnUnsupportedRowCannotBeChosenAndNextWaitsForANewChoice) {
    fill();
    view.show();
    EXPECT_EQ(labelText(view, "label"), QStringLiteral("1616||Step 2 of 5"));
    QTest::mouseClick(row(1), Qt::LeftButton);
    EXPECT_FALSE(row(1)->isChecked());
    EXPECT_FALSE(next()->isEnabled());

    QTest::mouseClick(row(0), Qt::LeftButton);
    // Choosing the third row takes the tick from the first, as one registration at most can be
    // chosen.
    QTest::mouseClick(row(2), Qt::LeftButton);
    EXPECT_FALSE(row(0)->isChecked());
    EXPECT_TRUE(row(2)->isChecked());
    QSignalSpy chosen(&view, &ListSelectionView::itemSelected);
    next()->click();
    ASSERT_EQ(chosen.count(), 1);
    // The index is the position in the full list: Van is 2, although Bike before it cannot be
    // chosen.
    EXPECT_EQ(chosen.first().first().toInt(), 2);
    EXPECT_FALSE(row(2)->isChecked());
    EXPECT_FALSE(next()->isEnabled());

    view.show();
    EXPECT_FALSE(next()->isEnabled());
}

TEST_F(ListSelectionViewTest, AnEmptyPageRelabelledRetryReportsTheIndexKeptFromBefore) {
    view.setRegistrations({});
    view.setNextButtonText(QStringLiteral("Retry"));
    view.show();
    // Has to follow show(), which turns Next off.
    view.enableNextButton();
    QSignalSpy chosen(&view, &ListSelectionView::itemSelected);
    next()->click();
    ASSERT_EQ(chosen.count(), 1);
    // Index 0 arrives although there is no row 0, so a receiver must know that the page was empty
    // and not take the index for a choice.
    EXPECT_EQ(chosen.first().first().toInt(), 0);
    EXPECT_EQ(next()->text(), QStringLiteral("Retry"));
}

TEST_F(ListSelectionViewTest, BackHidesThenSignalsAndAdviceLinksGoToTheOpener) {
    // Must exist before the link is activated, as it records the opened addresses in place of a
    // real browser.
    RegisteredDesktop desktop;
    view.setAdviceTitle(QStringLiteral("Problems"));
    view.setAdviceText(QStringLiteral("<a href=\"https://maker.example/faq/2159\">here</a>"));
    view.show();
    Q_EMIT child<QLabel>(view, "adviceLabel")
        ->linkActivated(QStringLiteral("https://maker.example/faq/2159"));
    ASSERT_EQ(desktop.opened().size(), 1);
    EXPECT_EQ(desktop.opened().first(), QUrl(QStringLiteral("https://maker.example/faq/2159")));
    EXPECT_TRUE(view.isVisible());

    QSignalSpy back(&view, &ListSelectionView::backSelected);
    bool hiddenWhenSignalled = false;
    // A spy only records that the signal came; the lambda reads the visibility at the moment of
    // the signal, which proves that the page hides first.
    QObject::connect(&view, &ListSelectionView::backSelected, &view,
                     [&] { hiddenWhenSignalled = !view.isVisible(); });
    child<QPushButton>(view, "backButton")->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(hiddenWhenSignalled);
}

} // namespace
} // namespace ZorivanLorix
