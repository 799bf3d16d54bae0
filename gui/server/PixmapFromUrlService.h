#pragma once
// Downloads one picture over HTTP into a QPixmap: the program's one picture downloader (the banner, the
// device's picture in the information panel and on the my-system page). Every completed download makes
// a new pixmap, which stays valid as long as the service lives unless it is told to keep only the
// latest; a download that fails, stalls, is not complete within its time or brings no image ends with a
// pixmap without a picture. Only
// https addresses are asked, or http to this machine; any other address, and a picture larger than its
// cap, ends as a failed download; so does a picture of a server that failed by time in the current flow
// (ServerFlow.h), and one that fails by time counts as such a failure. A new download drops the one still
// running: its data and its end reach nobody.

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <memory>
#include <vector>

#include "gui/server/ReplyLimits.h"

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
    // drops a running download and forgets the last picture).
    void startDownload(QString url);
    // False: a new picture frees the one before (for owners that copy each picture when it comes).
    void setKeepsEveryPicture(bool keep) { m_keepEveryPicture = keep; }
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
    AnswerDeadline m_answerDeadline;
    bool m_stalled = false;
    bool m_keepEveryPicture = true;
    quint64 m_downloads = 0; // how many were started, empty addresses included
    int m_flow = 0;          // the server flow the running download was started in

    void dropRunningDownload();
    void endStalled(const QString& why);
    QPixmap* newPixmap();
};

} // namespace ZorivanLorix
