#pragma once
// The signed-in account of the running program, held in memory only: e-mail, password and whether the
// server accepted them. Storing the credentials is the login dialog's business.

#include <QString>

#include "gui/core/IAccountManager.h"

namespace ZorivanLorix {

class IQueryManager;

class AccountManager : public IAccountManager {
    Q_OBJECT
public:
    // The program's account manager, made on first use.
    static AccountManager* instance();

    // A manager of its own (tests); without a query manager, init takes the program's.
    explicit AccountManager(IQueryManager* queries = nullptr);

    bool init() override;
    int login(QString email, QString password, bool silent) override;
    bool logout() override;
    bool isLoggedIn() override;
    bool getEmail(QString& email) override;
    bool getPassword(QString& password) override;

public Q_SLOTS:
    int authenticateFinish_slot();

private:
    // The evaluation without an answer to read: a refused start or no usable reply.
    int connectionLost();
    int chosen(int choice);
    void setLogoutDisabled(bool disabled);

    IQueryManager* m_queries = nullptr;
    QString m_email;
    QString m_password;
    bool m_initialised = false;
    bool m_loggedIn = false;
    bool m_silent = false;
};

} // namespace ZorivanLorix
