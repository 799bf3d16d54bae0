#pragma once
// What the account flows ask of their owner: the welcome page, the login dialog's place, and the
// signal that ends every login sequence.

namespace ZorivanLorix {

class IAccountFlowsHost {
public:
    virtual ~IAccountFlowsHost() = default;

    virtual void slot_showWelcomeWidget() = 0;
    virtual void slotShowWelcomeWidgetWithoutBannerRequest() = 0;
    // The left edge of the login dialog's web view in the current direction.
    virtual int loginWebViewLeft() const = 0;
    // Emits the owner's currentActionFinished().
    virtual void loginSequenceFinished() = 0;
};

} // namespace ZorivanLorix
