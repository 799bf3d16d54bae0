#pragma once
// What the account flows ask of their owner besides the work area: the login dialog's place, and the
// signal that ends every login sequence.

namespace ZorivanLorix {

class IAccountFlowsHost {
public:
    virtual ~IAccountFlowsHost() = default;

    // The left edge of the login dialog's web view in the current direction.
    virtual int loginWebViewLeft() const = 0;
    // Emits the owner's currentActionFinished().
    virtual void loginSequenceFinished() = 0;
};

} // namespace ZorivanLorix
