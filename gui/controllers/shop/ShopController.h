#pragma once
// The maker's web shop inside the program: the shop start page of the user's site in the shop web view,
// signed in with the first request (the account, the current registration and the site locale), the
// site resolved first when none is known, a registration that was upgraded to a new product refused,
// failed loads retried on request, loads stopped after three minutes, and a start file's page.
// ShopFinishLoading() ends every visit, also one that loads nothing (an error, no site), so that a
// caller waiting for it is never left waiting.

#include <QObject>
#include <QTimer>
#include <QUrl>

class QWebEngineView;

namespace ZorivanLorix {

class AccountWebPage;
class IAccountManager;
class IDeviceManager;
class IGuiLogger;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;

class ShopController : public QObject {
    Q_OBJECT
public:
    // Without collaborators the program's are used.
    explicit ShopController(ISettingsManager* settings = nullptr, IDeviceManager* devices = nullptr,
                            IStatusProgress* monitor = nullptr, IQueryManager* queries = nullptr,
                            IAccountManager* accounts = nullptr);
    ~ShopController() override;

    void init(QWebEngineView* webView);
    // The start page of the site, or the start file's page below it.
    QUrl customPageUrl() const;

Q_SIGNALS:
    void ShowWelcomeWidgetSignal();
    void ShopFinishLoading();

public Q_SLOTS:
    // In the background the page loads without being shown (the first login's warm-up).
    void ShowView(bool background);
    void ShowView();
    void ShowCustomPage();
    void LoadSt();
    void LoadFn(bool ok);
    void resolveSiteFinish();

private:
    void loadShopPage(const QUrl& page);
    void applyWebSettings();
    void showWelcomeAndFinish();
    // RESOLVE_SITE was refused at its start: no answer comes for it.
    void resolveSiteRefused();

    QWebEngineView* m_webView = nullptr;
    AccountWebPage* m_page = nullptr; // owned by the web view
    ISettingsManager* m_settings;
    IDeviceManager* m_devices;
    IStatusProgress* m_monitor;
    IQueryManager* m_queries;
    IAccountManager* m_accounts;
    QTimer m_retryTimer;
    QTimer m_loadTimer;
    bool m_requestSent = false;
    bool m_customPage = false;
    bool m_background = false;
    // Between LoadSt and LoadFn: the network wait the load holds.
    bool m_loading = false;
};

} // namespace ZorivanLorix
