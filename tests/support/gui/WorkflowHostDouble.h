#pragma once
// The workflow controller's host and work area for tests, which records every page and flow the gates
// call in one list, with the account manager whose sign-in the test sets.

#include <QStringList>
#include <functional>

#include "gui/core/FeatureFlags.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/IWorkflowHost.h"
#include "tests/support/gui/AccountDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {

// Records every call; the login dialog answers with the next of loginAnswers (Cancel once they are used
// up) and signs the user in when signInOnLogin says so.
class WorkflowHostDouble : public IWorkflowHost, public WorkAreaDouble {
public:
    QList<int> loginAnswers;
    bool signInOnLogin = false;
    AccountDouble* accounts = nullptr;
    int programCheck = 0;
    std::function<void()> onLogin;
    // Runs within each start-up step, with the step's name as recorded (what happens while it waits).
    std::function<void(const QString&)> duringStep;

    int runLoginDialog() override {
        calls << QStringLiteral("login");
        if (signInOnLogin)
            accounts->loggedIn = true;
        if (onLogin)
            onLogin();
        return loginAnswers.isEmpty() ? int(ViewResultCancel) : loginAnswers.takeFirst();
    }
    int checkProgramVersionSync() override {
        step(QStringLiteral("program check"));
        return programCheck;
    }
    void resolveSiteSync() override { step(QStringLiteral("site")); }
    void RunBannerService() override { step(QStringLiteral("banner")); }
    void initialLogin() override { step(QStringLiteral("initial login")); }
    void runMainStartWorkflow() override {
        const bool mapsAsked = *GetInfoRequestFlag::get();
        step(mapsAsked ? QStringLiteral("main start +flag") : QStringLiteral("main start"));
    }
    void FactoryDeviceRestore() override { calls << QStringLiteral("device restore"); }

private:
    void step(const QString& name) {
        calls << name;
        if (duringStep)
            duringStep(name);
    }
};

} // namespace ZorivanLorix
