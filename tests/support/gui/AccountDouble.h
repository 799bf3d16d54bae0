#pragma once
// An account manager whose sign-in the test sets; it counts the logins asked of it.

#include "gui/core/IAccountManager.h"

namespace ZorivanLorix {

class AccountDouble : public IAccountManager {
public:
    bool loggedIn = false;
    int logins = 0;
    bool init() override { return true; }
    int login(QString, QString, bool) override {
        ++logins;
        return 0;
    }
    bool logout() override { return true; }
    bool isLoggedIn() override { return loggedIn; }
    bool getEmail(QString&) override { return false; }
    bool getPassword(QString&) override { return false; }
};

} // namespace ZorivanLorix
