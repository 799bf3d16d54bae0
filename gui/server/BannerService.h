#pragma once
// The welcome page's banner: the last media entry of the client information whose type contains
// "image/adv-banner", its picture and its link. The service shows nothing itself.

#include <QObject>
#include <QPixmap>
#include <QVector>

#include "gui/core/ServerRecords.h"
#include "gui/server/IBannerPixmapTarget.h"

namespace ZorivanLorix {

class IQueryManager;
class IStatusProgress;
class PixmapFromUrlService;

class BannerService : public QObject, public IBannerPixmapTarget {
    Q_OBJECT
public:
    // Without a query manager, the first request takes the program's.
    explicit BannerService(QObject* parent = nullptr, IQueryManager* queries = nullptr);
    ~BannerService() override;

    // Starts a request and returns at once; every request ends with one pixmapSaved.
    void requestBanner();
    void selectBannerMedia(QVector<MediaRecord> media);
    QString getBannerLink();
    // Null when there is no picture; a pixmap without a picture after a failed download.
    QPixmap* getBannerPixmap();
    void setBannerPixmap(QPixmap* pixmap) override;
    void clearBannerMedia();
    void loadBannerPixmap();
    // The caller has stopped waiting for the picture under way: the network wait ends now (the window's
    // controls come back), and the picture still ends the request with pixmapSaved when it comes.
    void stopWaitingForPicture();

Q_SIGNALS:
    void pixmapSaved();
    // The server named a banner and its picture is on its way.
    void pictureRequested();

private Q_SLOTS:
    void SaveQueryAnswer();
    void SaveBannerPixmap();

private:
    bool m_servicesFetched = false;
    IQueryManager* m_queryManager;
    IStatusProgress* m_statusProgress = nullptr;
    PixmapFromUrlService* m_pixmapService = nullptr; // owned
    MediaRecord m_bannerMedia;
    QPixmap* m_bannerPixmap = nullptr;
    bool m_pictureWaited = false; // the network wait of the picture under way is still on
};

} // namespace ZorivanLorix
