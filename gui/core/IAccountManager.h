#pragma once
// What the query manager uses of the signed-in account.

#include <QString>

namespace ZorivanLorix {

class IAccountManager {
public:
    virtual ~IAccountManager() = default;

    virtual bool isLoggedIn() = 0;
    // The signed-in account's e-mail (password); an empty text and false when nobody is signed in.
    virtual bool getEmail(QString& email) = 0;
    virtual bool getPassword(QString& password) = 0;
};

} // namespace ZorivanLorix
