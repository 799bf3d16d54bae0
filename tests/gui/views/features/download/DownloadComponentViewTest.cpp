// A download row: its texts and its button that only asks its controller.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/core/IsolatedText.h"
#include "gui/views/features/download/DownloadComponentView.h"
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
    QWidget area;
};

// Whether the device is still there, and where the item goes on, is the controller's to say: the button
// itself only asks it.
TEST_F(DownloadComponentViewTest, TheButtonOnlyAsksItsController) {
    for (const char* required : {"true", "false"}) {
        DownloadComponentView row(&area);
        ContentItem item;
        item.downloadPackages = {package("A", QLatin1String(required))};
        row.setContentItem(item);
        QSignalSpy clicked(&row, &DownloadComponentView::downloadClicked);
        child<QPushButton>(row, "downloadButton")->click();
        ASSERT_EQ(clicked.count(), 1) << required;
        EXPECT_EQ(clicked.at(0).at(0).value<DownloadComponentView*>(), &row);
    }
}

TEST_F(DownloadComponentViewTest, TextsShowServerTextsPlainAndTheDatePartOfTheSubscriptionsEnd) {
    DownloadComponentView row(&area);
    row.setTitle(QStringLiteral("<b>Europe</b>"));
    EXPECT_EQ(row.accessibleName(), "<b>Europe</b>");
    EXPECT_EQ(child<QPushButton>(row, "downloadButton")->accessibleName(), "1031||Download <b>Europe</b>");
    for (const char* name : {"titleLabel", "descriptionLabel", "sizeLabel", "subscriptionDateLabel"})
        EXPECT_EQ(child<QLabel>(row, name)->textFormat(), Qt::PlainText) << name;
    const QString validUntil = "1521||Valid until " + isolatedText(QStringLiteral("2013-06-30"));
    const struct {
        const char* date;
        QString shown;
    } dates[] = {{"2013-06-30T00:00:00", validUntil}, {"2013-06-30", validUntil}, {"", ""}};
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
