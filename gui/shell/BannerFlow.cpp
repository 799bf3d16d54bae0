#include "gui/shell/BannerFlow.h"

#include <QEventLoop>
#include <QTimer>
#include <QVector>

#include "gui/core/ProgramEnvironment.h"

#include "gui/server/BannerService.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

namespace {
// How long the start waits for the banner's picture once the server has named it.
constexpr int kPictureWaitMilliseconds = 5000;
} // namespace

BannerFlow::BannerFlow(IBannerFlowHost& host, const ShellViews& views)
    : QObject(nullptr), m_host(host), m_views(views),
      m_pictureWait(timeoutMilliseconds(kPictureWaitMilliseconds)) {}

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
    // The server's answer is waited for as any query is; its picture only so long: then the start goes on
    // without it, and the picture is shown when it comes.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection picture =
        connect(m_service.get(), &BannerService::pictureRequested, &bound, [this, &bound] {
            bound.start(m_pictureWait > 0 ? m_pictureWait : timeoutMilliseconds(kPictureWaitMilliseconds));
        });
    m_service->requestBanner();
    if (!saved)
        loop.exec();
    disconnect(connection);
    disconnect(picture);
    if (!saved) {
        m_service->stopWaitingForPicture();
        disconnect(m_late);
        m_late = connect(m_service.get(), &BannerService::pixmapSaved, this, &BannerFlow::showLateBanner);
    }
    setBanner();
}

void BannerFlow::showLateBanner() {
    disconnect(m_late);
    if (const QPixmap* picture = m_service->getBannerPixmap(); picture && !picture->isNull())
        showBanner(*picture);
}

void BannerFlow::showDeviceBanner(const MediaRecord& banner) {
    if (!m_service)
        return;
    m_service->selectBannerMedia(QVector<MediaRecord>{banner});
    // The downloader keeps each picture for the banner service, so both live on; the same picture asked
    // again is not downloaded again.
    if (!m_devicePictures) {
        m_devicePictures = new PixmapFromUrlService(this, m_service.get());
        connect(m_devicePictures, &PixmapFromUrlService::pixmapSaved, this, &BannerFlow::setBanner);
    }
    m_devicePictures->startDownload(banner.url);
}

void BannerFlow::setBanner() {
    const QPixmap* picture = m_service ? m_service->getBannerPixmap() : nullptr;
    // A download that failed leaves a pixmap without a picture: the welcome page then asks again.
    if (picture && picture->isNull())
        picture = nullptr;
    if (picture)
        showBanner(*picture);
    m_host.bannerSettled();
}

void BannerFlow::showBanner(const QPixmap& picture) {
    if (!m_picture) {
        m_picture = std::make_unique<QPixmap>(picture);
        m_link = m_service->getBannerLink();
    }
    m_bannerShown = true;
    m_views.welcome->setBanner(picture, m_service->getBannerLink());
}

void BannerFlow::showSavedBanner() {
    if (!m_picture)
        return;
    m_bannerShown = true;
    m_views.welcome->setBanner(*m_picture, m_link);
}

} // namespace ZorivanLorix
