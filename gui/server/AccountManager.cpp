/*
 * Signs the user in by sending an AUTHENTICATE query, waiting for it and turning its outcome into
 * a view result. login keeps the credentials and the silent flag in members, because a retry
 * chosen after a failure runs login again with them. An answered query is judged in
 * authenticateFinish_slot, a refused start in connectionLost, and the user's choice after a shown
 * error goes through chosen. The logout control follows the state: it is enabled once the server
 * accepts and disabled on construction, at each login attempt and on logout.
 */
#include "gui/server/AccountManager.h"

#include "gui/core/Constants.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/ProgramPeers.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

AccountManager* AccountManager::instance() {
    // Lives for the program's run; a static object would outlive the application object. Registered as the
    // program's own, which the units that are given no account manager take (ProgramPeers.h).
    static AccountManager* manager = [] {
        auto* made = new AccountManager;
        IAccountManager::registerInstance(made);
        return made;
    }();
    return manager;
}

AccountManager::AccountManager(IQueryManager* queries) : m_queries(queries) {
    setLogoutDisabled(true);
}

void AccountManager::setLogoutDisabled(bool disabled) {
    // Without a registered interaction manager the call does nothing, so the account logic also
    // runs where no window exists.
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->setLogoutDisabled(disabled);
}

bool AccountManager::init() {
    m_queries = givenOrOwn(m_queries);
    m_initialised = true;
    return true;
}

int AccountManager::login(QString email, QString password, bool silent) {
    m_silent = silent;
    if (!m_initialised)
        init();
    if (email.isEmpty() || password.isEmpty())
        return ViewResultOk;
    // Cleared before the query goes out, so a failed attempt leaves nobody signed in, even if an
    // earlier login had succeeded.
    m_loggedIn = false;
    setLogoutDisabled(true);
    m_email = email;
    m_password = password;
    const QMap<QString, QString> extra{{QStringLiteral("email"), m_email}, {QStringLiteral("password"), m_password}};

    IStatusProgress::instance()->startNetworkOperation();
    IQueryManager& queries = *m_queries;
    const bool sent = startQueryAndWait(queries, [&queries, &extra]() { return queries.startQuery(AUTHENTICATE, extra); });
    IStatusProgress::instance()->runNetworkOperationFinish();
    // A refused start sent nothing: the kept AUTHENTICATE result is an earlier login's and must never
    // sign anybody in.
    return sent ? authenticateFinish_slot() : connectionLost();
}

int AccountManager::authenticateFinish_slot() {
    int choice = ViewResultNone;
    try {
        ServerListResult<QString> privileges;
        // The list itself is not used: returning without an exception is what counts as
        // acceptance.
        m_queries->getAuthenticateResult(privileges);
        m_loggedIn = true;
        setLogoutDisabled(false);
        return ViewResultOk;
    } catch (const boost::shared_ptr<ServerException>& refused) {
        if (IDeviceManager* devices = IDeviceManager::registered())
            devices->clearRegistrations();
        if (IUserInteractionManager* manager = IUserInteractionManager::registered())
            manager->RefreshDeviceInformation();
        // A silent login shows no error: it announces its end by signal and returns Cancel, so no
        // retry can follow.
        if (m_silent) {
            Q_EMIT initialLoginFinish_signal();
            return ViewResultCancel;
        }
        choice = handleException(refused);
        // Retry starts a further attempt and None is no decision, so neither announces the end of
        // the login.
        if (choice != ViewResultRetry && choice != ViewResultNone)
            Q_EMIT loginFinish_signal();
    } catch (const boost::shared_ptr<ConnectionLostException>& lost) {
        if (m_silent) {
            Q_EMIT initialLoginFinish_signal();
            return ViewResultCancel;
        }
        choice = handleException(lost);
    }
    return chosen(choice);
}

int AccountManager::connectionLost() {
    if (m_silent) {
        Q_EMIT initialLoginFinish_signal();
        return ViewResultCancel;
    }
    return chosen(handleException(createConnectionLostException(CG2009, false)));
}

int AccountManager::chosen(int choice) {
    // Retry nests a new login inside this call, and the value of the last attempt is what the
    // first caller receives.
    if (choice == ViewResultRetry)
        return login(m_email, m_password, m_silent);
    // Only an accepted login returns 0.
    return choice == ViewResultOk ? ViewResultCancel : choice;
}

bool AccountManager::logout() {
    m_email.clear();
    m_password.clear();
    m_loggedIn = false;
    setLogoutDisabled(true);
    return true;
}

bool AccountManager::isLoggedIn() {
    return m_initialised && m_loggedIn;
}

bool AccountManager::getEmail(QString& email) {
    // A refused login keeps its e-mail for a retry, so the sign-in state decides what is handed
    // out: without a login the caller's string is emptied and the result is false.
    email = isLoggedIn() ? m_email : QString();
    return isLoggedIn();
}

bool AccountManager::getPassword(QString& password) {
    password = isLoggedIn() ? m_password : QString();
    return isLoggedIn();
}

} // namespace ZorivanLorix
