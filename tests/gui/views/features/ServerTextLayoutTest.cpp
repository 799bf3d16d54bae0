// Every text box and tooltip that shows a server's notes or descriptions gets them bounded for its
// layout: a megabyte without a blank (which held the window for 37 s in the licence box) reaches the
// widget cut to the shown-text cap, with no run longer than a line can show; real notes reach it as
// they are.
#include <gtest/gtest.h>

#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWidget>
#include <functional>

#include "gui/core/BoundedText.h"
#include "gui/core/DownloadTexts.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// The longest stretch of the text without a blank, line break or zero-width space.
int longestRun(const QString& text) {
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() || c == QChar(0x200B) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(ServerTextLayoutTest, EveryBoxOfServerTextsGetsThemBoundedForItsLayout) {
    QWidget area;
    area.resize(724, 587);
    auto* selected = new SelectDownloadView(&area, nullptr, nullptr);
    auto* result = new OperationalInformationView(&area);
    area.show();
    // Each shows the text and answers what its widget holds.
    const struct {
        const char* where;
        int cap;
        std::function<QString(const QString&)> show;
    } boxes[] = {
        {"the selected download's release notes", kShownTextCap,
         [&](const QString& text) {
             selected->show();
             selected->setLicenseText(text);
             return child<QTextEdit>(*selected, "licenseTextEdit")->toPlainText();
         }},
        {"the result page's install notes", kShownTextCap,
         [&](const QString& text) {
             result->show();
             result->setServerMessage(text);
             return child<QTextEdit>(*result, "serverMessageLabel")->toPlainText();
         }},
        {"a description's tooltip", kToolTipTextCap,
         [](const QString& text) {
             return QTextDocumentFragment::fromHtml(plainToolTipText(text)).toPlainText();
         }},
    };
    const QString real = QStringLiteral("New roads, addresses and speed limits;\nfaster routes.");
    const QString megabyte(1 << 20, QLatin1Char('x'));
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.where);
        EXPECT_TRUE(box.show(real).contains(real));
        const QString shown = box.show(megabyte);
        EXPECT_LE(shown.size(), box.cap + box.cap / kUnbrokenRunCap + 1);
        EXPECT_LE(longestRun(shown), kUnbrokenRunCap);
    }
}

} // namespace
} // namespace ZorivanLorix
