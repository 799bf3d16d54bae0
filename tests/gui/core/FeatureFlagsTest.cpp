#include <gtest/gtest.h>

#include <vector>

#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {
namespace {

// Records what the flags ask of the window.
class ManagerDouble : public IUserInteractionManager {
public:
    std::vector<bool> backupDisabled;
    bool init() override { return true; }
    QString getWorkFolderName() const override { return QString(); }
    void setExitRequested() override {}
    void setBackupDisabled(bool disabled) override { backupDisabled.push_back(disabled); }
    void setLogoutDisabled(bool) override {}
    void setGroupSelectionStopFlag(int) override {}
    void resetDeviceInformation() override {}
    void showSavedBanner() override {}
    void deselectMenuEntry() override {}
    void slotShowWelcomeWidgetWithoutBannerRequest() override {}
    void slot_showWelcomeWidget() override {}
    void slot_disableAllButtons() override {}
    void slot_enableAllButtons() override {}
    void RefreshDeviceInformation() override {}
    void ShowLogin() override {}
    void Logout() override {}
    void RunBannerService() override {}
    void SetBanner() override {}
};

TEST(FeatureFlagsTest, SettingFlagsEnablesBackupAgainUnlessDisabled) {
    ManagerDouble manager;
    IUserInteractionManager::registerInstance(&manager);
    FeatureFlags::set(false, true, false, true);
    EXPECT_EQ(manager.backupDisabled, std::vector<bool>({false, true}));
    const bool* flags = FeatureFlags::get();
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_FALSE(flags[2]);
    EXPECT_TRUE(flags[3]);
    FeatureFlags::set(false, false, false, false);
    EXPECT_EQ(manager.backupDisabled, std::vector<bool>({false, true, false}));
    IUserInteractionManager::registerInstance(nullptr);

    FeatureFlags::release();
    EXPECT_FALSE(FeatureFlags::get()[1]); // a new default cell
    GetInfoRequestFlag::set(true);
    EXPECT_TRUE(*GetInfoRequestFlag::get());
    GetInfoRequestFlag::release();
    EXPECT_FALSE(*GetInfoRequestFlag::get());
}

class CountingObserver : public IObserver {
public:
    int updates = 0;
    void update() override { ++updates; }
};

TEST(FeatureFlagsTest, ObserversAreNotifiedOnceWhileRegistered) {
    IEventFilter* filter = EventListenerHolder::instance()->getEventFilter();
    EXPECT_EQ(filter, EventListenerHolder::instance()->getEventFilter());
    filter->notify(); // nobody registered
    CountingObserver a, b;
    filter->attach(&a);
    filter->attach(&a);
    filter->attach(&b);
    filter->notify();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    filter->detach(&a);
    filter->detach(&a);
    filter->notify();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 2);
    filter->detach(&b);
}

} // namespace
} // namespace ZorivanLorix
