// A download row: its texts, its button that only asks its controller, and where the row goes on once
// let (by the item's packages and the info mode).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/features/download/DownloadComponentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

DownloadPackage_T package(const QString& id, const QString& required) {
    DownloadPackage_T p;
    p.id = id;
    p.name = id;
    p.required = required;
    return p;
}

class DownloadComponentViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = new ProductGroupSelectionView(&area);
        group->hide();
    }

    QWidget area;
    ProductGroupSelectionView* group;
};

TEST_F(DownloadComponentViewTest, TheRowAsksForAllPackagesUnlessOptionalOnesAreToBePicked) {
    const struct {
        const char* name;
        QVector<DownloadPackage_T> packages;
        bool infoMode;
        bool asked;
        QVector<QString> ids;
    } cases[] = {
        {"all required", {package("A", "true"), package("B", "true")}, false, true, {"A", "B"}},
        {"no packages", {}, false, true, {}},
        {"optional ones: the package page", {package("A", "true"), package("B", "false")}, false, false, {}},
        {"info mode asks for all", {package("A", "true"), package("B", "false")}, true, true, {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        group->hide();
        DownloadComponentView row(&area, group);
        QSignalSpy asked(&row, &DownloadComponentView::RequestContentUrlSimpleDownload_signal);
        ContentItem item;
        item.id = QStringLiteral("C1");
        item.downloadPackages = c.packages;
        row.setContentItem(item);
        if (c.infoMode)
            row.setInfoMode(QStringLiteral("1808||Info"));
        row.download();
        ASSERT_EQ(asked.count(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked.at(0).at(0).toString(), "C1");
            EXPECT_EQ(asked.at(0).at(1).value<QVector<QString>>(), c.ids);
        }
        EXPECT_EQ(group->isVisibleTo(&area), !c.asked);
    }
}

// Whether the device is still there is the controller's to say: the button itself goes nowhere.
TEST_F(DownloadComponentViewTest, TheButtonOnlyAsksItsController) {
    for (const char* required : {"true", "false"}) {
        DownloadComponentView row(&area, group);
        ContentItem item;
        item.downloadPackages = {package("A", QLatin1String(required))};
        row.setContentItem(item);
        QSignalSpy asked(&row, &DownloadComponentView::RequestContentUrlSimpleDownload_signal);
        QSignalSpy clicked(&row, &DownloadComponentView::downloadClicked);
        child<QPushButton>(row, "downloadButton")->click();
        ASSERT_EQ(clicked.count(), 1) << required;
        EXPECT_EQ(clicked.at(0).at(0).value<DownloadComponentView*>(), &row);
        EXPECT_EQ(asked.count(), 0) << required;
        EXPECT_FALSE(group->isVisibleTo(&area));
    }
}

TEST_F(DownloadComponentViewTest, TextsShowServerTextsPlainAndTheDatePartOfTheSubscriptionsEnd) {
    DownloadComponentView row(&area, group);
    row.setTitle(QStringLiteral("<b>Europe</b>"));
    EXPECT_EQ(row.accessibleName(), "<b>Europe</b>");
    EXPECT_EQ(child<QPushButton>(row, "downloadButton")->accessibleName(), "1031||Download <b>Europe</b>");
    for (const char* name : {"titleLabel", "descriptionLabel", "sizeLabel", "subscriptionDateLabel"})
        EXPECT_EQ(child<QLabel>(row, name)->textFormat(), Qt::PlainText) << name;
    const struct {
        const char* date;
        const char* shown;
    } dates[] = {{"2013-06-30T00:00:00", "1521||Valid until 2013-06-30"},
                 {"2013-06-30", "1521||Valid until 2013-06-30"},
                 {"", ""}};
    for (const auto& d : dates) {
        row.setValidUntil(QLatin1String(d.date));
        EXPECT_EQ(labelText(row, "subscriptionDateLabel"), d.shown) << d.date;
    }
    // The "More" tooltip shows the text as it is, markup and line breaks included.
    row.setMoreInfoText(QStringLiteral("a <a href=\"x\">link</a>\nnext"));
    const QString tip = child<QLabel>(row, "moreLabel")->toolTip();
    EXPECT_TRUE(tip.contains("&lt;a href=&quot;x&quot;&gt;link&lt;/a&gt;<br>next")) << tip.toStdString();
}

} // namespace
} // namespace ZorivanLorix
