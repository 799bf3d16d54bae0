// The shop page in a real web view against a recorded work area: the gate of its two entries (the
// menu's and the start file's), the view made ready and the header emptied, which shop page each asks
// for (read from the request the log records as it is sent), the shop's way back, and the reset.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QWebEngineView>
#include <memory>

#include "gui/controllers/shop/ShopController.h"
#include "gui/controllers/shop/ShopPage.h"
#include "gui/core/StartFileReader.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/StartFileOverride.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

class ShopPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A site of this machine that takes the request and never answers: the request is logged as it
        // is sent, and nothing of the page loads while the test looks.
        ASSERT_TRUE(silentSite.listen(QHostAddress::LocalHost));
        settings.urls.resolvedSite = QStringLiteral("http://127.0.0.1:%1/site").arg(silentSite.serverPort());
        ShopPage::Roads roads;
        roads.markMenuEntry = [this]() { work.calls << QStringLiteral("menu entry"); };
        page.reset(new ShopPage(
            work, web, roads, ControllerPeers{nullptr, &monitor, &settings, &devices, &queries, &accounts}));
    }
    void TearDown() override { page.reset(); }

    // The shop requests logged so far, from the site's path on.
    QStringList requestedPages() const {
        QStringList pages;
        for (const QString& entry : log.entries()) {
            const int path = entry.indexOf(QLatin1String("/site/"));
            if (entry.startsWith(QLatin1String("LorixShop request ")) && path >= 0)
                pages << entry.mid(path, entry.indexOf(QLatin1Char('?')) - path);
        }
        return pages;
    }

    SettingsTestTree tree;
    QTcpServer silentSite;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    FeatureProgressDouble monitor;
    QueryManagerDouble queries;
    SignInDouble accounts;
    ErrorDialogDouble dialog;
    RecordingLogScope log;
    WorkAreaDouble work;
    QWebEngineView web;
    std::unique_ptr<ShopPage> page;
};

TEST_F(ShopPageTest, TheMenuOpensTheShopsStartPageAndTheStartFileItsOwnPageWithTheMenuEntry) {
    tree.write(QStringLiteral("start.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>SHOP</name><URL>/lorix/x.html</URL>"
               "</action></lorixStart>\n");
    const StartFileOverride startFile(tree.path(QStringLiteral("start.xml")));

    const std::unique_ptr<IFeaturePage> fromStart = page->fromStartEntry();
    const struct {
        const char* name;
        IFeaturePage* entry;
        QStringList calls;
        QString requested;
    } rows[] = {
        {"menu", page.get(), {"header "}, QStringLiteral("/site/lorix/index.html")},
        {"start file", fromStart.get(), {"header ", "menu entry"}, QStringLiteral("/site/lorix/x.html")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry->gate(), IFeaturePage::Gate::Registration);
        web.setMouseTracking(false);
        web.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        work.calls.clear();
        log.log().entries.clear();
        row.entry->open();
        EXPECT_EQ(work.calls, row.calls);
        EXPECT_EQ(requestedPages(), QStringList{row.requested});
        EXPECT_TRUE(web.hasMouseTracking());
        EXPECT_EQ(web.sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    }
    EXPECT_TRUE(dialog.shown.isEmpty());
}

// The shop refuses a registration that was upgraded to a new product and leads back to the welcome
// page; the reset hides the shop.
TEST_F(ShopPageTest, TheShopsWayBackLeadsToTheWelcomePageAndTheResetHidesIt) {
    devices.registration.registrationStatus = QStringLiteral("UPGRADED");
    page->open();
    EXPECT_EQ(work.calls, (QStringList{"header ", "welcome"}));
    EXPECT_EQ(dialog.shown, QStringList{"CG2031"});
    EXPECT_TRUE(requestedPages().isEmpty());

    web.show();
    page->reset();
    EXPECT_FALSE(web.isVisible());
}

} // namespace
} // namespace ZorivanLorix
