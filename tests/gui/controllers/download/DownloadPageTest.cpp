// The download page against a recorded work area, with the real download pages in a work area of the
// test's own: the gate and the texts of its two entries (the menu's and the start file's), the content
// list each asks for, the information text while the optional packages are picked, the controller's
// ways back, and what the work-area reset hides.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "gui/controllers/download/DownloadPage.h"
#include "gui/core/StartFileReader.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/DownloadControllerDoubles.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

class DownloadPageTest : public ::testing::Test, protected DownloadControllerDoubles {
protected:
    DownloadPageTest() {
        IDeviceManager::registerInstance(&devices);
        DownloadPage::Views views;
        views.lists = new DownloadContentView(&area);
        views.chosen = new SelectDownloadView(&area, nullptr, nullptr);
        packages = new ProductGroupSelectionView(&area);
        information = new QWidget(&area);
        views.area = &area;
        views.packages = packages;
        views.information = information;
        DownloadPage::Roads roads;
        roads.markMenuEntry = [this]() { work.calls << QStringLiteral("menu entry"); };
        page.reset(new DownloadPage(work, views, roads, &noStartFile, {&commands, &progress, &settings}));
    }
    ~DownloadPageTest() override {
        page.reset();
        IDeviceManager::registerInstance(nullptr);
    }

    KeysAsTexts keys;
    StartFileReader noStartFile{QString()};
    QWidget area;
    ProductGroupSelectionView* packages = nullptr;
    QWidget* information = nullptr;
    WorkAreaDouble work;
    std::unique_ptr<DownloadPage> page;
};

TEST_F(DownloadPageTest, BothEntriesSetTheTextsAndAskForTheContentList) {
    const std::unique_ptr<IFeaturePage> fromStart = page->fromStartEntry();
    const QStringList texts = {"header 1322||Download maps and services", "info 1426"};
    const struct {
        const char* name;
        IFeaturePage* entry;
        IFeaturePage::Gate gate;
        QStringList calls;
        bool fromStartFile;
    } rows[] = {
        // The lists compare with the installed maps: the device read before them must bring them.
        {"menu", page.get(), IFeaturePage::Gate::RegistrationWithMaps, texts, false},
        {"start file", fromStart.get(), IFeaturePage::Gate::Registration, texts + QStringList{"menu entry"},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry->gate(), row.gate);
        work.calls.clear();
        queries.started.clear();
        row.entry->open();
        EXPECT_EQ(work.calls, row.calls);
        ASSERT_EQ(queries.started.size(), 1);
        EXPECT_EQ(queries.started.at(0).first, GET_CONTENT_LIST);
        EXPECT_EQ(page->controller()->startedFromStartFile(), row.fromStartFile);
        // The answer, which the double gives from the event loop, before the next entry asks.
        QCoreApplication::processEvents();
    }
}

TEST_F(DownloadPageTest, ThePackagePageAndTheControllerReachTheWorkArea) {
    const struct {
        const char* name;
        std::function<void()> send;
        QStringList calls;
    } rows[] = {
        {"package page shown", [this]() { Q_EMIT packages->productGroup_shown(); }, {"info 1492"}},
        {"package page hidden", [this]() { Q_EMIT packages->productGroup_hidden(); }, {"info 1426"}},
        {"back to the welcome page",
         [this]() { Q_EMIT page->controller()->showWelcomeWidget_signal(); },
         {"welcome"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        work.calls.clear();
        row.send();
        EXPECT_EQ(work.calls, row.calls);
    }

    // An installation that starts hides the panel's information text.
    area.show();
    Q_EMIT page->controller()->hideInfoView();
    EXPECT_TRUE(information->isHidden());
}

TEST_F(DownloadPageTest, TheResetHidesTheInstallationsPages) {
    area.show();
    QWidget* question = page->controller()->questionView();
    QWidget* result = page->controller()->resultPage();
    for (QWidget* shown : {question, result})
        shown->show();
    page->reset();
    EXPECT_FALSE(question->isVisible());
    EXPECT_FALSE(result->isVisible());
}

} // namespace
} // namespace ZorivanLorix
