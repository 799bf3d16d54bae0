#pragma once
// Downloads one picture over HTTP into a QPixmap: the program's one picture downloader (the banner, the
// device's picture in the information panel and on the my-system page). The picture is decoded as a
// server's picture (OutsidePicture.h) on the picture worker, never on the window's thread. Every
// completed download makes a new pixmap, which stays valid as long as the service lives unless its owner
// is shown each picture (showEach); a download that fails, stalls, is not complete within its time or
// brings no image, or one over its bounds, ends with a pixmap without a picture. Only https addresses are
// asked, or http to this machine; any other address, and a picture larger than its kind's bound on the
// file, ends as a failed download; so does a picture of a server that failed by time in the current flow
// (ServerFlow.h), and one that fails by time counts as such a failure. A new download drops the one still
// running or being decoded: its data and its end reach nobody. A picture is neither downloaded nor
// decoded twice: the address of the download under way asked again joins it, and a picture decoded by any
// of the program's downloaders (the start's device panel, the my-system page, the banner's flow) is handed
// out again when its address is asked again, by any of them, as long as one lives (the start's lives for
// the run). The last few addresses are kept; a download that brought no picture is asked again.

#include <QByteArray>
#include <QImage>
#include <QNetworkRequest>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "gui/server/ReplyLimits.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace ZorivanLorix {

class IBannerPixmapTarget;
class KeptPictures;

class PixmapFromUrlService : public QObject {
    Q_OBJECT
public:
    // The target, when given (the banner, BannerService.h), receives every completed picture through
    // setBannerPixmap.
    PixmapFromUrlService(QObject* parent, IBannerPixmapTarget* target);
    ~PixmapFromUrlService() override;

    // Starts a download and returns at once; pixmapSaved follows, but not for an empty url (which only
    // drops a running download and forgets the last picture).
    void startDownload(QString url);
    // For an owner that shows the latest picture: `show` gets each completed download's pixmap and, at
    // once, none for an empty url; a new picture frees the one before.
    void showEach(std::function<void(const QPixmap* picture)> show);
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
    IBannerPixmapTarget* m_target;
    QTimer* m_noDataTimer;
    AnswerDeadline m_answerDeadline;
    bool m_stalled = false;
    std::function<void(const QPixmap*)> m_show;
    quint64 m_downloads = 0;              // how many were started, empty addresses included
    int m_flow = 0;                       // the server flow the running download was started in
    QString m_runningUrl;                 // of the download under way (its bytes or its decoding), else empty
    std::shared_ptr<KeptPictures> m_kept; // shared by the downloaders alive

    void dropRunningDownload();
    void refuseAfterwards(const QString& url, bool accepted);
    void requestPicture(const QString& url);
    void decodeAway(const std::shared_ptr<QByteArray>& bytes);
    void endStalled(const QString& why);
    QPixmap* newPixmap();
    void decoded(quint64 download, const QImage& picture);
    void saved(QPixmap* pixmap);
};

} // namespace ZorivanLorix
