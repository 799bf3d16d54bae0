// The process-wide switches (the feature flags and the map-information request) and the event filter's
// observers.
#include <gtest/gtest.h>

#include <vector>

#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/IUserInteractionManager.h"
#include "tests/support/gui/ManagerDouble.h"

namespace ZorivanLorix {
namespace {

// Drives the switches through their static set(), get() and release(), and the shared event filter
// through attach(), notify() and detach(). The manager double records the backup calls that
// setting the flags causes, and a counting observer records notifications. Both tests work on
// state that outlives them.
TEST(FeatureFlagsTest, SettingFlagsEnablesBackupAgainUnlessDisabled) {
    ManagerDouble manager;
    FeatureFlags::set(false, true, false, true);
    EXPECT_EQ(manager.calls, QStringList({"backup enabled", "backup disabled"}));
    const bool* flags = FeatureFlags::get();
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_FALSE(flags[2]);
    EXPECT_TRUE(flags[3]);
    FeatureFlags::set(false, false, false, false);
    // The list of calls keeps growing: the second set() adds one "backup enabled" and no "backup
    // disabled", since its flags are all false.
    EXPECT_EQ(manager.calls, QStringList({"backup enabled", "backup disabled", "backup enabled"}));

    FeatureFlags::release();
    EXPECT_FALSE(FeatureFlags::get()[1]); // a new default cell
    GetInfoRequestFlag::set(true);
    EXPECT_TRUE(*GetInfoRequestFlag::get());
    // The request was true just before, so the false read next shows that release() dropped the
    // old value.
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
    // Attaching the same observer twice must still give one update per notify(), and the second
    // detach further down must do no harm.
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
    // The observers are locals while the filter lives on in its holder, so neither may stay
    // registered when the test ends.
    filter->detach(&b);
}

} // namespace
} // namespace ZorivanLorix
