// The product group page: its rows and size texts, the check boxes and the row selection in step, the
// fill bar and its Next rule, the size check it sends when asked and when its checks begin and end, the
// stop flag it is handed, and the three ways off the page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "gui/views/common/LorixCheckBox.h"
#include "gui/views/features/download/ProductGroupComponentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Shows made-up content items on the product group page and follows what the page makes of them
// and what it signals. Selecting a row or checking its box marks a size check as pending,
// sendSizeCheck() sends the selected packages, and setMemoryUsage() brings the answer that decides
// on Next. The stop flag lives in the fixture and reaches the page as a pair of functions: showing
// an item clears it, and leaving by Next or Back sets it. package() fills the fields the page
// reads, with a description made from the name.
DownloadPackage_T package(const QString& id, const QString& name, const QString& required, const QString& size) {
    DownloadPackage_T p;
    p.id = id;
    p.name = name;
    p.required = required;
    p.fileSizeUncompressed = size;
    p.description = QStringLiteral("About ") + name;
    return p;
}

// The description's short form as its controller makes it (groupShortDescription).
const QString kShortForm = QStringLiteral("Ten chars! ...");

// The five packages cover a required one, two that share the name "France", and one whose required
// text is neither true nor false; three rows are expected of them. The sizes are bytes in strings
// and add up to 367538178, which is 350.51 MB.
ContentItem europe() {
    ContentItem item;
    item.id = QStringLiteral("C100");
    item.name = QStringLiteral("Europe");
    item.description = QStringLiteral("Ten chars!");
    item.downloadPackages = {package("P0", "Base", "true", "524288"), package("P1", "France", "false", "367001600"),
                             package("P2", "Spain", "false", "12288"), package("P3", "France", "false", "1"),
                             package("P4", "Odd", "maybe", "1")};
    return item;
}

// The view is created with area as its parent, so area deletes it and no test does. stopFlag is
// declared before area and therefore destroyed after it, which keeps it valid for the functions
// the view holds until the view is gone.
class ProductGroupSelectionViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(724, 587);
        view = new ProductGroupSelectionView(&area);
        // The first function writes the flag, the second reads it. It starts at 1, so a 0 after an
        // item is shown proves that the page cleared it.
        view->setStopFlag(
            {[this](bool stopped) { stopFlag = stopped ? 1 : 0; }, [this]() { return stopFlag != 0; }});
        // A child widget counts as visible only while its parents are shown, so the isVisible()
        // checks below depend on this.
        area.show();
    }
    QTreeWidget* tree() { return child<QTreeWidget>(*view, "treeWidget"); }
    // Null when the item holds no such row widget. The tests use the result unchecked, so i has to
    // be within the rows of the item shown.
    ProductGroupComponentView* row(int i) {
        return qobject_cast<ProductGroupComponentView*>(tree()->itemWidget(tree()->topLevelItem(i), 0));
    }
    QPushButton* button(const char* name) { return child<QPushButton>(*view, name); }

    int stopFlag = 1; // where the controller keeps it
    QWidget area;
    ProductGroupSelectionView* view;
};

TEST_F(ProductGroupSelectionViewTest, OneRowPerOptionalPackageInOrderWithTheItemsTexts) {
    // Both spies are set up before the item is shown, because the signals they count are sent
    // during that call.
    QSignalSpy checks(view, &ProductGroupSelectionView::CallCheckSize_signal);
    QSignalSpy shown(view, &ProductGroupSelectionView::productGroup_shown);
    view->showContentItem(europe(), kShortForm);
    ASSERT_EQ(tree()->topLevelItemCount(), 3);
    EXPECT_EQ(row(0)->name(), "France");
    // 367001600 bytes are exactly 350 times 1048576; below that unit the size is given in KB, so
    // 12288 bytes become 12 KB.
    EXPECT_EQ(labelText(*row(0), "sizeLabel"), "1251||350 MB");
    EXPECT_EQ(row(1)->name(), "Spain");
    EXPECT_EQ(labelText(*row(1), "sizeLabel"), "1252||12 KB");
    EXPECT_EQ(row(0)->tooltipText(), "About France");
    EXPECT_EQ(labelText(*view, "labelTitle"), "Europe");
    // The text passed in is shown, not the item's own description, which lacks the dots.
    EXPECT_EQ(labelText(*view, "labelDescription"), "Ten chars! ...");
    EXPECT_EQ(labelText(*view, "labelSubtitle"), "1251||350.51 MB");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(button("next")->isEnabled());
    EXPECT_EQ(stopFlag, 0);
    // The required packages' size is asked for at once.
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks.at(0).at(0).toString(), "C100");
    // The list holds selected packages only. The required P0 is not named in it, so a check for
    // the required packages alone goes out with an empty list.
    EXPECT_TRUE(checks.at(0).at(1).value<QVector<QString>>().isEmpty());
}

TEST_F(ProductGroupSelectionViewTest, TotalsAtTheMebibyteAndAnItemWithoutOptionalPackages) {
    // MB begins above 1048576 bytes, not at it: the exact value is still 1024 KB, and one byte
    // more is 1 MB. 3670016 bytes are 3.5 MB, with no zeros added at the end.
    const struct {
        const char* size;
        const char* text;
    } cases[] = {{"1048576", "1252||1024 KB"}, {"1048577", "1251||1 MB"}, {"3670016", "1251||3.5 MB"}};
    for (const auto& c : cases) {
        ContentItem item;
        item.id = QStringLiteral("C1");
        item.downloadPackages = {package("P", "Base", "true", QLatin1String(c.size))};
        view->showContentItem(item, QString());
        EXPECT_EQ(labelText(*view, "labelSubtitle"), c.text) << c.size;
        EXPECT_EQ(tree()->topLevelItemCount(), 0);
        EXPECT_FALSE(button("next")->isEnabled());
        // 10 percent would allow Next if a row were selected, but the one package is required and
        // so has no row to select.
        view->setMemoryUsage(10);
        EXPECT_FALSE(button("next")->isEnabled()) << "nothing selected";
    }
}

TEST_F(ProductGroupSelectionViewTest, CheckBoxesAndRowSelectionGoTogether) {
    view->showContentItem(europe(), kShortForm);
    // From the box to the row here; the row selected next checks the other direction, and
    // unchecking the box then has to deselect its row.
    child<LorixCheckBox>(*row(1), "checkLabel")->setChecked(true);
    EXPECT_TRUE(tree()->topLevelItem(1)->isSelected());
    EXPECT_TRUE(view->sizeCheckPending);
    tree()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(row(0)->isChecked());
    child<LorixCheckBox>(*row(1), "checkLabel")->setChecked(false);
    EXPECT_FALSE(tree()->topLevelItem(1)->isSelected());
    // Starts from a mixed state: row 0 is still selected while rows 1 and 2 are not.
    button("pushButtonSelectAll")->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(tree()->topLevelItem(i)->isSelected() && row(i)->isChecked()) << i;
    button("pushButtonCancelSelection")->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tree()->topLevelItem(i)->isSelected() || row(i)->isChecked()) << i;
}

TEST_F(ProductGroupSelectionViewTest, TheFillBarDecidesNextWhileARowIsSelected) {
    view->showContentItem(europe(), kShortForm);
    // Next needs a selected row besides a fitting size; without this line it would stay off for
    // every percentage.
    tree()->topLevelItem(0)->setSelected(true);
    QProgressBar* bar = child<QProgressBar>(*view, "progressBar");
    QLabel* error = child<QLabel>(*view, "labelError");
    // 100 still fits and 101 does not. The -1 becomes the largest unsigned value, which must
    // neither enable Next nor push the bar past 100. 42 comes last to show that the error goes
    // away again.
    const struct {
        unsigned int percent;
        bool next;
        int value;
    } cases[] = {{100, true, 100}, {101, false, 100}, {static_cast<unsigned int>(-1), false, 100}, {42, true, 42}};
    for (const auto& c : cases) {
        view->setMemoryUsage(c.percent);
        EXPECT_EQ(button("next")->isEnabled(), c.next) << c.percent;
        EXPECT_EQ(error->isVisible(), !c.next) << c.percent;
        EXPECT_EQ(bar->isEnabled(), c.next) << c.percent;
        EXPECT_EQ(bar->value(), c.value) << c.percent;
        EXPECT_TRUE(bar->isVisible());
    }
    // The size of 42 percent still fits, so it is this switch alone that takes Next away, and
    // lifting it brings Next back without a new answer.
    view->setNextDisabled(true);
    EXPECT_FALSE(button("next")->isEnabled());
    view->setNextDisabled(false);
    EXPECT_TRUE(button("next")->isEnabled());
    // A change of the selection takes Next away until the next answer.
    tree()->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(button("next")->isEnabled());
}

TEST_F(ProductGroupSelectionViewTest, AfterSelectAllACheckSendsAllRowsOnce) {
    QSignalSpy begun(view, &ProductGroupSelectionView::sizeChecksBegin);
    view->showContentItem(europe(), kShortForm);
    EXPECT_EQ(begun.count(), 1);
    // Set up after the item is shown, so the check sent at that moment is not counted.
    QSignalSpy checks(view, &ProductGroupSelectionView::CallCheckSize_signal);
    button("pushButtonSelectAll")->click();
    EXPECT_FALSE(button("next")->isEnabled());
    EXPECT_TRUE(view->sizeCheckPending);
    // Selecting only marks the check as pending; this call sends it. The count of one below
    // therefore also shows that selecting three rows sent nothing by itself.
    view->sendSizeCheck();
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks.at(0).at(0).toString(), QStringLiteral("C100"));
    EXPECT_EQ(checks.at(0).at(1).value<QVector<QString>>().size(), 3);
    EXPECT_FALSE(view->sizeCheckPending) << "no further check until the selection changes";
    EXPECT_FALSE(button("next")->isEnabled()) << "until the answer";
    EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::MultiSelection) << "the user picks on";
}

TEST_F(ProductGroupSelectionViewTest, NextBackAndCancelLeaveThePageTheirWay) {
    QSignalSpy urls(view, &ProductGroupSelectionView::RequestContentUrl_signal);
    QSignalSpy hidden(view, &ProductGroupSelectionView::productGroup_hidden);
    QSignalSpy cancelled(view, &ProductGroupSelectionView::cancelSelected);
    QSignalSpy ended(view, &ProductGroupSelectionView::sizeChecksEnd);

    view->showContentItem(europe(), kShortForm);
    tree()->topLevelItem(0)->setSelected(true); // the first "France" stands for both
    tree()->topLevelItem(1)->setSelected(true);
    // Without a fitting answer Next would stay disabled, and click() does nothing on a disabled
    // button.
    view->setMemoryUsage(50);
    button("next")->click();
    ASSERT_EQ(urls.count(), 1);
    // Ids are sent, not names, and unlike the size check this list includes the required P0.
    EXPECT_EQ(urls.at(0).at(1).value<QVector<QString>>(), (QVector<QString>{"P0", "P1", "P2"}));
    EXPECT_EQ(stopFlag, 1);
    // Next leaves the page standing, while Back below hides it.
    EXPECT_TRUE(view->isVisible());

    // Showing the item again clears the stop flag; otherwise the check after Back would merely
    // read the 1 that Next left behind.
    view->showContentItem(europe(), kShortForm);
    button("back")->click();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(stopFlag, 1);

    view->showCancelButton();
    view->showContentItem(europe(), kShortForm);
    EXPECT_LT(button("next")->x(), button("cancelButton")->x());
    button("cancelButton")->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(view->isVisible());
    // Cancel sends its own signal and neither of the other two, so these counts stay as Next and
    // Back left them.
    EXPECT_EQ(urls.count(), 1);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(ended.count(), 3) << "each way off the page ends its size checks";
}

} // namespace
} // namespace ZorivanLorix
