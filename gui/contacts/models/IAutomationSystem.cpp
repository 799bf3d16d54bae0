#include "gui/contacts/models/IAutomationSystem.h"

namespace ZorivanLorix {

namespace {

// No program on this system publishes an automation interface.
class UnavailableAutomationSystem : public IAutomationSystem {
public:
    int initializeThread() override { return kInitialized; }
    boost::shared_ptr<IAutomationObject> createObject(const QString&, int) override {
        return boost::shared_ptr<IAutomationObject>();
    }
    void uninitializeThread() override {}
};

} // namespace

IAutomationSystem* IAutomationSystem::instance() {
    static UnavailableAutomationSystem own;
    return registeredOr(own);
}

} // namespace ZorivanLorix
