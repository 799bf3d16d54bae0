#pragma once
// The welcome page's banner: asked of the server (waited for), or named by the current device and
// downloaded; the first picture is kept for the welcome page of later devices.

#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>

#include "gui/core/ServerRecords.h"
#include "gui/shell/IBannerFlowHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class BannerService;

class BannerFlow : public QObject {
    Q_OBJECT
public:
    BannerFlow(IBannerFlowHost& host, const ShellViews& views);
    ~BannerFlow() override;
    // Takes the service over; without one no banner is asked for.
    void init(BannerService* service);

    // Asks the server for a banner and waits for the answer.
    void runBannerService();
    // A banner the current device's information names: downloaded and shown once it is there.
    void showDeviceBanner(const MediaRecord& banner);
    void showSavedBanner();
    // While it is false, showing the welcome page asks for the banner.
    bool bannerShown() const { return m_bannerShown; }
    void setBannerRequested(bool requested) { m_bannerShown = requested; }

public Q_SLOTS:
    // The service's picture onto the welcome page.
    void setBanner();

private:
    IBannerFlowHost& m_host;
    const ShellViews& m_views;
    std::unique_ptr<BannerService> m_service;
    // Set with the first banner (or the banner service's first answer): the welcome page stops asking.
    bool m_bannerShown = false;
    std::unique_ptr<QPixmap> m_picture;
    QString m_link;
};

} // namespace ZorivanLorix
