// The feature pages against one recorded work area: the gate each asks for, the texts its opening sets
// (in the order the header and the panel show them) and its first request to the back end, what its
// part of the work-area reset hides, and which of its views' signals lead back to the welcome page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "gui/controllers/csv/CsvPage.h"
#include "gui/controllers/kml/KmlPage.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

class FeaturePagesTest : public ::testing::Test {
protected:
    FeaturePagesTest() : success(&area), wait(&area) {}

    std::unique_ptr<KmlPage> tracks() {
        return std::make_unique<KmlPage>(work, &area, &success, &wait,
                                         KmlOperationsController::Managers{&commands, &progress, &settings});
    }
    std::unique_ptr<CsvPage> poiFiles() {
        return std::make_unique<CsvPage>(work, &area,
                                         CsvController::Managers{&commands, &progress, &settings, &devices});
    }

    KeysAsTexts keys;
    QWidget area;
    GeneralConfirmationView success;
    WaitView wait;
    WorkAreaDouble work;
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    SettingsDouble settings;
    DeviceManagerDouble devices;
};

TEST_F(FeaturePagesTest, EachPageOpensBehindItsGateWithItsTextsAndItsFirstRequest) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<IFeaturePage>()> make;
        IFeaturePage::Gate gate;
        QStringList calls;
        QStringList commands;
    } rows[] = {
        {"tracks",
         [this]() { return tracks(); },
         IFeaturePage::Gate::Device,
         {"reset", "header 1324||Recorded tracks (.kml)", "info 1325"},
         {"getKmlFiles"}},
        {"POI files",
         [this]() { return poiFiles(); },
         IFeaturePage::Gate::Device,
         {"welcome", "info 1550", "header 1545||POI-Manager (CSV)"},
         {"getFiles"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<IFeaturePage> page = row.make();
        EXPECT_EQ(page->gate(), row.gate);
        work.calls.clear();
        commands.calls.clear();
        page->open();
        EXPECT_EQ(work.calls, row.calls);
        EXPECT_EQ(commands.calls, row.commands);
    }
}

TEST_F(FeaturePagesTest, TheResetHidesWhatThePageShowedAndItsBackButtonsLeadToTheWelcomePage) {
    area.show();
    const std::unique_ptr<KmlPage> kml = tracks();
    const std::unique_ptr<CsvPage> csv = poiFiles();
    const struct {
        const char* name;
        IFeaturePage* page;
        QWidget* shown;
        std::function<void()> back;
    } rows[] = {
        {"tracks", kml.get(), kml->view(), [&kml]() { Q_EMIT kml->view()->showWelcomeWidget_signal(); }},
        {"the second track list", kml.get(), kml->secondView(),
         [&kml]() { Q_EMIT kml->secondView()->showWelcomeWidget_signal(); }},
        {"POI files", csv.get(), csv->controller()->mainView(),
         [&csv]() { Q_EMIT csv->controller()->csvMainViewHidden(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.shown->show();
        row.page->reset();
        EXPECT_FALSE(row.shown->isVisible());

        work.calls.clear();
        row.back();
        EXPECT_EQ(work.calls, QStringList{QStringLiteral("welcome")});
    }
}

} // namespace
} // namespace ZorivanLorix
