#pragma once
// The signed-in account of the running program. The query manager reads the credentials from it for
// every query that carries them; the login dialog and the logout change it.

#include <QObject>
#include <QString>

#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IAccountManager : public QObject, public Registration<IAccountManager> {
    Q_OBJECT
public:
    ~IAccountManager() override = default;

    virtual bool init() = 0;
    // 0 when the server accepted the credentials (and, sending nothing, when either text is empty);
    // otherwise the user's choice in the error dialog, never 0 or 2.
    virtual int login(QString email, QString password, bool silent) = 0;
    // Forgets the account; nothing is sent.
    virtual bool logout() = 0;
    virtual bool isLoggedIn() = 0;
    // The signed-in account's e-mail (password); an empty text and false when nobody is signed in.
    virtual bool getEmail(QString& email) = 0;
    virtual bool getPassword(QString& password) = 0;

Q_SIGNALS:
    void loginFinish_signal();
    void initialLoginFinish_signal();
    void loginFinish_signal(int result);
};

} // namespace ZorivanLorix
