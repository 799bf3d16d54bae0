// The page operations on their own, in a window of their own: what each asks of its host (the reset,
// the texts) and which step of a page not built yet it records. Without a shop controller the shop
// pages only prepare the web view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>

#include "gui/controllers/download/DownloadContentController.h"
#include "gui/core/StartFileReader.h"
#include "gui/shell/PageOperations.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/QueryManagerDouble.h"

namespace ZorivanLorix {
namespace {

// Every call lands in one list in the order it came, so comparing that list with a row's expected
// one fails on a missing, an extra or a swapped call alike.
class PageOperationsHostDouble : public IPageOperationsHost {
public:
    QStringList calls;
    void resetToWelcomePage() override { calls << QStringLiteral("reset"); }
    void slot_showWelcomeWidget() override { calls << QStringLiteral("welcome"); }
    void setHeaderTitle(const QString& title) override { calls << QStringLiteral("header ") + title; }
    // Only the first four characters are kept: an info text that begins with 1426 is recorded as
    // "info 1426" whatever follows, while a header is recorded whole.
    void setInfoText(const QString& text) override { calls << QStringLiteral("info ") + text.left(4); }
};

TEST(PageOperationsTest, EachPageSetsItsTextsInOrderAndRecordsItsStep) {
    KeysAsTexts keys;
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    PageOperationsHostDouble host;
    PageOperations pages(host, views);
    const struct {
        const char* name;
        std::function<void()> open;
        // "header " with nothing behind it means that the title was set once, to an empty text,
        // and that neither a reset nor an info text was asked for.
        QStringList calls;
    } rows[] = {
        {"shop", [&pages]() { pages.showShopPage(); }, {"header "}},
        {"shop of the start file", [&pages]() { pages.showCustomShopPage(); }, {"header "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.calls.clear();
        row.open();
        EXPECT_EQ(host.calls, row.calls);
    }
}

TEST(PageOperationsTest, TheDownloadPagesAskTheControllerForTheContentList) {
    KeysAsTexts keys;
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    PageOperationsHostDouble host;
    PageOperations pages(host, views);
    QueryManagerDouble queries;
    // The controller gets this reader by pointer, so it is declared first and outlives it.
    StartFileReader noStartFile{QString()};
    DownloadContentController download(views.workArea, views.productGroupSelection, nullptr);
    download.init(&noStartFile);
    pages.attachDownloadController(&download);
    const struct {
        const char* name;
        std::function<void()> open;
        // Both pages give the same header, info text and query; this flag alone tells them apart.
        bool fromStartFile;
    } rows[] = {
        {"download", [&pages]() { pages.showDownloadPage(); }, false},
        {"download of the start file", [&pages]() { pages.showCustomDownload(); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.calls.clear();
        queries.started.clear();
        row.open();
        EXPECT_EQ(host.calls, (QStringList{"header 1322||Download maps and services", "info 1426"}));
        // An assertion that ends the test, since at(0) below needs an entry.
        ASSERT_EQ(queries.started.size(), 1);
        EXPECT_EQ(queries.started.at(0).first, GET_CONTENT_LIST);
        EXPECT_EQ(download.startedFromStartFile(), row.fromStartFile);
        // The query has to be started by the opening call itself, as the checks come before this.
        // Events still queued are handled here, before the next row clears the lists.
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace ZorivanLorix
