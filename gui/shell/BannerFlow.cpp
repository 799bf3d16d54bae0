#include "gui/shell/BannerFlow.h"

#include <QEventLoop>
#include <QVector>

#include "gui/server/BannerService.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

BannerFlow::BannerFlow(IBannerFlowHost& host, const ShellViews& views)
    : QObject(nullptr), m_host(host), m_views(views) {}

BannerFlow::~BannerFlow() = default;

void BannerFlow::init(BannerService* service) {
    m_service.reset(service);
}

void BannerFlow::runBannerService() {
    if (!m_service)
        return;
    QEventLoop loop;
    bool saved = false;
    const QMetaObject::Connection connection =
        connect(m_service.get(), &BannerService::pixmapSaved, &loop, [&saved, &loop]() {
            saved = true;
            loop.quit();
        });
    m_service->requestBanner();
    if (!saved)
        loop.exec();
    disconnect(connection);
    setBanner();
}

void BannerFlow::showDeviceBanner(const MediaRecord& banner) {
    if (!m_service)
        return;
    m_service->selectBannerMedia(QVector<MediaRecord>{banner});
    // Each download keeps its picture for the banner service, so the service lives on.
    auto* pictures = new PixmapFromUrlService(this, m_service.get());
    connect(pictures, &PixmapFromUrlService::pixmapSaved, this, &BannerFlow::setBanner);
    pictures->startDownload(banner.url);
}

void BannerFlow::setBanner() {
    const QPixmap* picture = m_service ? m_service->getBannerPixmap() : nullptr;
    // A download that failed leaves a pixmap without a picture: the welcome page then asks again.
    if (picture && picture->isNull())
        picture = nullptr;
    if (picture && !m_picture) {
        m_picture.reset(new QPixmap(*picture));
        m_link = m_service->getBannerLink();
    }
    if (picture) {
        m_bannerShown = true;
        m_views.welcome->setBanner(*picture, m_service->getBannerLink());
    }
    m_host.bannerSettled();
}

void BannerFlow::showSavedBanner() {
    if (!m_picture)
        return;
    m_bannerShown = true;
    m_views.welcome->setBanner(*m_picture, m_link);
}

} // namespace ZorivanLorix
