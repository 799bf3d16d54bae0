#pragma once
// Drives the login dialog and the account web pages: signs the user in and keeps the credentials when
// asked, opens the pages to create an account, change the password or recover it, and signs the user
// out (the site's logout page, then the current device without registration).

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <map>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IObserver.h"
#include "gui/server/ILoginDialog.h"
#include "gui/views/common/IView.h"

class QWebEngineView;
class QUrl;

namespace ZorivanLorix {

class IAccountButton;
class IWorkArea;
class AccountWebPage;

class LoginController : public QObject, public IObserver, public ILoginDialog {
    Q_OBJECT
public:
    // Without collaborators the program's are used.
    // The login leaves the side menu of the given work area without a highlight.
    explicit LoginController(IWorkArea& work, const ControllerPeers& managers = {});
    ~LoginController() override;

    void init(boost::shared_ptr<IView> loginView, IAccountButton* informationView,
              boost::shared_ptr<QWebEngineView> webView);
    int runLoginDialog() override;
    void update() override;

Q_SIGNALS:
    void showWelcomeWidget_signal();

public Q_SLOTS:
    int loginClicked_slot();
    void loginFinish_slot();
    int createNewAccount_slot();
    int changePassword_slot();
    void finishLoadingShop(bool ok);
    int forgetPassword_slot();
    void logoutMenuClicked_slot();
    void NetworkOperationStartedSlot();
    void resetLoginInfoSlot();

private:
    int runLoginView();
    void updateDeviceAfterLogout();
    void applyWebSettings();
    int openAccountPage(const QString& identifier, bool& pending);
    // The site's account page address for the identifier and e-mail; empty when the site is not kept.
    QUrl pageAddress(const QString& identifier, const QString& email);
    void loadPage(const QUrl& address);
    int runAction(int action);
    void refreshDeviceInformation();

    IWorkArea& m_work;
    // The account and device managers, the progress monitor and the settings store; init takes the
    // program's own for those left null.
    ControllerPeers m_peers;
    boost::shared_ptr<QWebEngineView> m_webView;
    AccountWebPage* m_page = nullptr; // owned by the web view
    boost::shared_ptr<IView> m_loginView;
    IAccountButton* m_informationView = nullptr;
    QEventLoop m_eventLoop;
    bool m_createAccountPending = false;
    bool m_forgotPasswordPending = false;
    bool m_changePasswordPending = false;
    bool m_logoutPending = false;
    QString m_email;
    QString m_password;
    bool m_saveLogin = false;
    std::map<int, int (LoginController::*)()> m_actions;
    bool m_cancelled = false;
    QMetaObject::Connection m_connections[3];
};

} // namespace ZorivanLorix
