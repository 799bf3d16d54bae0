#pragma once
// The welcome page's banner: asked of the server (waited for, its picture for 5 s at most: a picture that
// comes later is shown when it comes), or named by the current device and downloaded; the first picture
// is kept for the welcome page of later devices.

#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>

#include "gui/core/ServerRecords.h"
#include "gui/shell/IBannerFlowHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class BannerService;
class PixmapFromUrlService;

class BannerFlow : public QObject {
    Q_OBJECT
public:
    BannerFlow(IBannerFlowHost& host, const ShellViews& views);
    ~BannerFlow() override;
    // Takes the service over; without one no banner is asked for.
    void init(BannerService* service);

    // Asks the server for a banner and waits for the answer, and for its picture at most 5 s.
    void runBannerService();
    // A banner the current device's information names: downloaded and shown once it is there.
    void showDeviceBanner(const MediaRecord& banner);
    void showSavedBanner();
    // How long the start waits for the picture once the server has named it; tests shorten it.
    void setPictureWaitMilliseconds(int milliseconds) { m_pictureWait = milliseconds; }
    // While it is false, showing the welcome page asks for the banner.
    bool bannerShown() const { return m_bannerShown; }
    void setBannerRequested(bool requested) { m_bannerShown = requested; }

public Q_SLOTS:
    // The service's picture onto the welcome page.
    void setBanner();

private:
    void showBanner(const QPixmap& picture);
    // The picture of a request the start stopped waiting for.
    void showLateBanner();

    IBannerFlowHost& m_host;
    const ShellViews& m_views;
    std::unique_ptr<BannerService> m_service;
    // Set with the first banner (or the banner service's first answer): the welcome page stops asking.
    bool m_bannerShown = false;
    std::unique_ptr<QPixmap> m_picture;
    QString m_link;
    PixmapFromUrlService* m_devicePictures = nullptr; // a child: the current device's banner
    QMetaObject::Connection m_late;
    int m_pictureWait = 0; // 0: the designed wait
};

} // namespace ZorivanLorix
