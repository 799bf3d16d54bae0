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

#include "gui/controllers/ControllerPeers.h"

class QWebEngineView;

namespace ZorivanLorix {

class AccountWebPage;
class IGuiLogger;
class IWorkArea;

class ShopController : public QObject {
    Q_OBJECT
public:
    // The settings store, the progress monitor and the device, query and account managers are the
    // program's own, taken by init, unless a test gives others. The shop's page asks the work area
    // whether an error window stands.
    explicit ShopController(IWorkArea& work, const ControllerPeers& peers = {});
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

    IWorkArea& m_work;
    QWebEngineView* m_webView = nullptr;
    AccountWebPage* m_page = nullptr; // owned by the web view
    ControllerPeers m_peers;
    QTimer m_retryTimer;
    QTimer m_loadTimer;
    bool m_requestSent = false;
    bool m_customPage = false;
    bool m_background = false;
    // Between LoadSt and LoadFn: the network wait the load holds.
    bool m_loading = false;
};

} // namespace ZorivanLorix
