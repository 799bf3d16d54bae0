#pragma once
// The login dialog as the login sequence runs it (the login controller).

namespace ZorivanLorix {

class ILoginDialog {
public:
    virtual ~ILoginDialog() = default;
    // The dialog's ViewResult; 6 when it was closed without a choice.
    virtual int runLoginDialog() = 0;
};

} // namespace ZorivanLorix
