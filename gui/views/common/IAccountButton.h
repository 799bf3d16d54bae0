#pragma once
// The account button of the main window's information panel, as the login controller sets it.

#include <QString>

namespace ZorivanLorix {

class IAccountButton {
public:
    virtual ~IAccountButton() = default;
    // The signed-in e-mail, or the login prompt.
    virtual void setAccountButtonText(QString text) = 0;
};

} // namespace ZorivanLorix
