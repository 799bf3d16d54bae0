#pragma once
// Downloads one picture over HTTP into a QPixmap. Every completed download makes a new pixmap, which
// stays valid as long as the service lives; a download that fails, stalls or brings no image ends with
// a pixmap without a picture. Only https addresses are asked, or http to this machine; any other
// address, and a picture larger than its cap, ends as a failed download.

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace ZorivanLorix {

class BannerService;

class PixmapFromUrlService : public QObject {
    Q_OBJECT
public:
    // The target, when given, receives every completed picture through setBannerPixmap.
    PixmapFromUrlService(QObject* parent, BannerService* target);
    ~PixmapFromUrlService() override;

    // Starts a download and returns at once; pixmapSaved follows, but not for an empty url (which only
    // forgets the last picture).
    void startDownload(QString url);
    // The last completed download's picture; null before the first one.
    QPixmap* getPixmap();

Q_SIGNALS:
    void pixmapSaved();

private Q_SLOTS:
    void ReadyRead();
    void Load();
    void stalled();
    void refused();

private:
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QNetworkAccessManager> m_networkManager;
    QByteArray m_buffer;
    QNetworkRequest m_request;
    QPixmap* m_pixmap = nullptr;
    std::vector<std::unique_ptr<QPixmap>> m_pixmaps; // every picture handed out
    BannerService* m_target;
    QTimer* m_noDataTimer;
    bool m_stalled = false;
};

} // namespace ZorivanLorix
