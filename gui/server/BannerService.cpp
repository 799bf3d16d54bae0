/*
 * Fetches the client information, picks the banner entry from it and downloads its picture,
 * reporting the end through pixmapSaved. requestBanner starts the query, SaveQueryAnswer reads the
 * reply and selects the entry, and loadBannerPixmap starts the download that SaveBannerPixmap
 * completes. The query and the picture each have a network wait of their own, opened and ended
 * separately. The helpers are set up by the first requestBanner, so a picture can be loaded only
 * after that.
 */
#include "gui/server/BannerService.h"

#include <utility>

#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/ProgramPeers.h"
#include "gui/errors/Exceptions.h"
#include "gui/server/PixmapFromUrlService.h"

namespace ZorivanLorix {

BannerService::BannerService(QObject* parent, IQueryManager* queries)
    : QObject(parent), m_queryManager(queries) {}

BannerService::~BannerService() {
    delete m_pixmapService;
}

void BannerService::requestBanner() {
    // Done once: later requests reuse the same picture service, which the destructor deletes.
    if (!m_servicesFetched) {
        m_queryManager = givenOrOwn(m_queryManager);
        m_statusProgress = givenOrOwn(m_statusProgress);
        m_pixmapService = new PixmapFromUrlService(nullptr, nullptr);
        m_servicesFetched = true;
    }
    m_statusProgress->startNetworkOperation();
    IQueryManager* queries = m_queryManager;
    queryOnce(
        *queries, this, [queries]() { return queries->getClientInfo(); }, [this]() { SaveQueryAnswer(); },
        [this]() {
            // Another query runs: none of ours will finish, so the request ends here, after the caller
            // has begun to wait for it.
            m_statusProgress->runNetworkOperationFinish();
            m_bannerPixmap = nullptr;
            QMetaObject::invokeMethod(this, &BannerService::pixmapSaved, Qt::QueuedConnection);
        });
}

void BannerService::SaveQueryAnswer() {
    // Ends the query's wait before the result is read, so the error returns below leave none open.
    m_statusProgress->runNetworkOperationFinish();
    ClientInfoResult info;
    try {
        m_queryManager->getClientInfoResult(info);
    } catch (const boost::shared_ptr<ServerException>&) {
        // Both kinds of failure end the request without a message; the null picture is what tells
        // the listener.
        m_bannerPixmap = nullptr;
        Q_EMIT pixmapSaved();
        return;
    } catch (const boost::shared_ptr<ConnectionLostException>&) {
        m_bannerPixmap = nullptr;
        Q_EMIT pixmapSaved();
        return;
    }
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->setBannerRequested(true);
    // Selecting leaves the entry untouched when nothing matches, so without this reset the
    // previous answer's banner would be shown again.
    clearBannerMedia();
    selectBannerMedia(info.entries);
    loadBannerPixmap();
}

void BannerService::selectBannerMedia(QVector<MediaRecord> media) {
    for (const MediaRecord& record : media) {
        if (record.mediaType.contains(QLatin1String("image/adv-banner")))
            m_bannerMedia = record;
    }
}

QString BannerService::getBannerLink() {
    return m_bannerMedia.link;
}

QPixmap* BannerService::getBannerPixmap() {
    return m_bannerPixmap;
}

void BannerService::setBannerPixmap(QPixmap* pixmap) {
    m_bannerPixmap = pixmap;
}

void BannerService::clearBannerMedia() {
    m_bannerMedia = MediaRecord();
}

void BannerService::loadBannerPixmap() {
    // An empty url means no banner was selected or it names no picture; the request ends here
    // before a second wait is opened.
    if (m_bannerMedia.url.isEmpty()) {
        m_bannerPixmap = nullptr;
        Q_EMIT pixmapSaved();
        return;
    }
    m_statusProgress->startNetworkOperation();
    m_pictureWaited = true;
    // Connected before the download starts, so an early finish is not missed; the unique
    // connection keeps the slot from running twice for one signal.
    connect(m_pixmapService, &PixmapFromUrlService::pixmapSaved, this, &BannerService::SaveBannerPixmap,
            Qt::UniqueConnection);
    m_pixmapService->startDownload(m_bannerMedia.url);
    Q_EMIT pictureRequested();
}

void BannerService::stopWaitingForPicture() {
    // The flag is cleared as it is read: if the caller has already stopped waiting, the picture's
    // arrival does not end the wait a second time.
    if (std::exchange(m_pictureWaited, false))
        m_statusProgress->runNetworkOperationFinish();
}

void BannerService::SaveBannerPixmap() {
    stopWaitingForPicture();
    disconnect(m_pixmapService, &PixmapFromUrlService::pixmapSaved, this, &BannerService::SaveBannerPixmap);
    m_bannerPixmap = m_pixmapService->getPixmap();
    Q_EMIT pixmapSaved();
}

} // namespace ZorivanLorix
