#pragma once
// The start workflows' (WorkflowController.h) view of the user-interaction manager, so that they build
// and test without it.

namespace ZorivanLorix {

// What the gates and the start workflows ask of the user-interaction manager beyond the work area: the
// start-up steps, the login dialog and the factory reset a start file asks for. The manager implements
// it; tests give a recording one.
class IWorkflowHost {
public:
    virtual ~IWorkflowHost() = default;

    // The modal login dialog; its ViewResult.
    virtual int runLoginDialog() = 0;

    // The start-up steps: 0 when the program is current and the start may go on.
    virtual int checkProgramVersionSync() = 0;
    virtual void resolveSiteSync() = 0;
    virtual void RunBannerService() = 0;
    virtual void initialLogin() = 0;
    virtual void runMainStartWorkflow() = 0;

    // The factory reset of a start file's action.
    virtual void FactoryDeviceRestore() = 0;
};

} // namespace ZorivanLorix
