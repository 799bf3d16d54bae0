#pragma once
// What the login dialog shows and collects.

#include <QString>

#include "gui/errors/Model.h"

namespace ZorivanLorix {

struct LoginModel : Model {
    enum Action { LogIn = 0, CreateAccount = 1, ChangePassword = 2, ForgottenPassword = 3 };
    QString email;
    QString password;
    int action = LogIn;
    bool saveLogin = false;
};

} // namespace ZorivanLorix
