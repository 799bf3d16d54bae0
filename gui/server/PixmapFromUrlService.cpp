#include "gui/server/PixmapFromUrlService.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <utility>

#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/ServerFlow.h"
#include "gui/server/IBannerPixmapTarget.h"
#include "gui/server/OutsidePicture.h"
#include "gui/server/PictureWorker.h"
#include "gui/server/ReplyLimits.h"

namespace ZorivanLorix {

namespace {
// A picture server that sends nothing for this long has stalled: the waiting start-up must go on.
const int kPixmapNoDataMilliseconds = 60000;

qint64 pictureCap() {
    return pictureBounds(PictureKind::ServerPicture).maxFileBytes;
}

// A banner and a device's picture of each of the last few devices.
constexpr int kKeptPictures = 8;
} // namespace

// The pictures the downloaders decoded, by their addresses, the latest first.
class KeptPictures {
public:
    QImage find(const QString& url) const {
        for (const Kept& kept : m_pictures) {
            if (kept.url == url)
                return kept.picture;
        }
        return QImage();
    }
    void keep(const QString& url, const QImage& picture) {
        m_pictures.removeIf([&url](const Kept& kept) { return kept.url == url; });
        m_pictures.prepend({url, picture});
        if (m_pictures.size() > kKeptPictures)
            m_pictures.removeLast();
    }
    // Those of the downloaders alive: made with the first, gone with the last.
    static std::shared_ptr<KeptPictures> shared() {
        static std::weak_ptr<KeptPictures> alive;
        std::shared_ptr<KeptPictures> kept = alive.lock();
        if (!kept) {
            kept = std::make_shared<KeptPictures>();
            alive = kept;
        }
        return kept;
    }

private:
    struct Kept {
        QString url;
        QImage picture;
    };
    QVector<Kept> m_pictures;
};

PixmapFromUrlService::PixmapFromUrlService(QObject* parent, IBannerPixmapTarget* target)
    : QObject(parent), m_request(QUrl()), m_target(target), m_noDataTimer(new QTimer(this)),
      m_answerDeadline(this,
                       [this] {
                           endStalled(QStringLiteral("Picture download not complete after ") +
                                      QString::number(m_answerDeadline.milliseconds()) +
                                      QStringLiteral(" ms: "));
                       }),
      m_kept(KeptPictures::shared()) {
    m_noDataTimer->setSingleShot(true);
    connect(m_noDataTimer, &QTimer::timeout, this, &PixmapFromUrlService::stalled);
}

PixmapFromUrlService::~PixmapFromUrlService() {
    if (m_reply)
        m_reply->disconnect(this);
}

void PixmapFromUrlService::dropRunningDownload() {
    m_noDataTimer->stop();
    m_answerDeadline.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_reply.clear();
    m_buffer.clear();
}

QPixmap* PixmapFromUrlService::newPixmap() {
    if (m_show)
        m_pixmaps.clear();
    m_pixmaps.emplace_back(new QPixmap);
    return m_pixmaps.back().get();
}

void PixmapFromUrlService::showEach(std::function<void(const QPixmap*)> show) {
    m_show = std::move(show);
}

void PixmapFromUrlService::startDownload(QString url) {
    // The same picture asked again while it downloads or decodes: that download ends as this one would.
    if (!url.isEmpty() && url == m_runningUrl)
        return;
    ++m_downloads;
    dropRunningDownload();
    m_runningUrl.clear();
    if (url.isEmpty()) {
        m_pixmap = nullptr;
        if (m_show)
            m_show(nullptr);
        return;
    }
    const QImage kept = m_kept->find(url);
    if (!kept.isNull()) {
        // Downloaded and decoded before: the picture is handed out again, as a download's would be.
        const quint64 download = m_downloads;
        QMetaObject::invokeMethod(
            this, [this, download, kept]() { decoded(download, kept); }, Qt::QueuedConnection);
        return;
    }
    m_stalled = false;
    m_request.setUrl(QUrl(url));
    const bool accepted = ApplicationSettingsFiles::isAcceptedAddress(url);
    if (!accepted || ServerFlow::isGone(m_request.url()))
        refuseAfterwards(url, accepted);
    else
        requestPicture(url);
}

// Asked for nowhere: the download fails as one the server refused, after the caller has started waiting
// for it.
void PixmapFromUrlService::refuseAfterwards(const QString& url, bool accepted) {
    GuiLogger::instance()->addEntry(
        (accepted ? QStringLiteral("Picture not asked for (its server did not answer in time in this flow): ")
                  : QStringLiteral("Picture address not taken (https, or http to this machine only): ")) +
        url);
    const quint64 refusedDownload = m_downloads;
    QMetaObject::invokeMethod(
        this,
        [this, refusedDownload]() {
            // A later download, or an empty address, has taken its place meanwhile.
            if (refusedDownload == m_downloads)
                refused();
        },
        Qt::QueuedConnection);
}

void PixmapFromUrlService::requestPicture(const QString& url) {
    m_flow = ServerFlow::current();
    m_runningUrl = url;
    m_networkManager.reset(new QNetworkAccessManager);
    m_reply = m_networkManager->get(m_request);
    limitReply(*m_reply, pictureCap());
    connect(m_reply, &QNetworkReply::readyRead, this, &PixmapFromUrlService::ReadyRead, Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::finished, this, &PixmapFromUrlService::Load, Qt::QueuedConnection);
    m_noDataTimer->start(timeoutMilliseconds(kPixmapNoDataMilliseconds));
    m_answerDeadline.start();
}

void PixmapFromUrlService::ReadyRead() {
    if (!m_reply)
        return;
    if (!appendWithinCap(*m_reply, m_buffer, pictureCap())) {
        GuiLogger::instance()->addEntry(QStringLiteral("Picture larger than ") +
                                        QString::number(pictureCap()) + QStringLiteral(" bytes: ") +
                                        m_request.url().toString());
        return; // aborted: its finished signal ends the download without a picture
    }
    m_noDataTimer->start(timeoutMilliseconds(kPixmapNoDataMilliseconds));
}

void PixmapFromUrlService::stalled() {
    endStalled(QStringLiteral("Picture download stalled: "));
}

void PixmapFromUrlService::endStalled(const QString& why) {
    if (!m_reply)
        return;
    GuiLogger::instance()->addEntry(why + m_request.url().toString());
    m_stalled = true;
    m_reply->abort(); // its finished signal ends the download
}

void PixmapFromUrlService::Load() {
    m_noDataTimer->stop();
    if (!m_reply)
        return;
    // Complete only after its time: a late picture is no picture, whichever event came first.
    if (m_answerDeadline.hasPassed() && !m_stalled) {
        GuiLogger::instance()->addEntry(QStringLiteral("Picture download not complete after ") +
                                        QString::number(m_answerDeadline.milliseconds()) +
                                        QStringLiteral(" ms: ") + m_request.url().toString());
        m_stalled = true;
    }
    m_answerDeadline.stop();
    if (m_stalled) {
        // The rest of this flow does not ask that server again.
        ServerFlow::failedByTime(m_request.url(), m_flow);
    }
    QNetworkReply* reply = m_reply;
    reply->disconnect(this);
    if (!m_stalled)
        appendWithinCap(*reply, m_buffer, pictureCap());
    // An error page or a cut download is no picture, even when its bytes happen to decode.
    const bool complete = !m_stalled && reply->error() == QNetworkReply::NoError;
    reply->close();
    reply->deleteLater();
    m_reply.clear();
    auto bytes = std::make_shared<QByteArray>(std::exchange(m_buffer, QByteArray()));
    if (!complete) {
        m_runningUrl.clear();
        saved(newPixmap());
        return;
    }
    decodeAway(bytes);
}

// Decoded away from the window, however long the picture takes within its bounds.
void PixmapFromUrlService::decodeAway(const std::shared_ptr<QByteArray>& bytes) {
    const quint64 download = m_downloads;
    auto picture = std::make_shared<QImage>();
    PictureJob job;
    job.kind = PictureKind::ServerPicture;
    job.work = [bytes, picture] {
        QBuffer data(bytes.get());
        if (data.open(QIODevice::ReadOnly))
            *picture = readOutsidePicture(data, PictureKind::ServerPicture);
    };
    PictureWorker::current().run(std::move(job), this,
                                 [this, download, picture] { decoded(download, *picture); });
}

void PixmapFromUrlService::decoded(quint64 download, const QImage& picture) {
    // A later download, or an empty address, has taken its place meanwhile.
    if (download != m_downloads)
        return;
    // The picture is kept for the next time the same address is asked (the device's picture at every
    // visit of a page); a download without one is asked again.
    if (!m_runningUrl.isEmpty() && !picture.isNull())
        m_kept->keep(m_runningUrl, picture);
    m_runningUrl.clear();
    QPixmap* pixmap = newPixmap();
    *pixmap = QPixmap::fromImage(picture);
    saved(pixmap);
}

void PixmapFromUrlService::refused() {
    m_runningUrl.clear();
    saved(newPixmap());
}

void PixmapFromUrlService::saved(QPixmap* pixmap) {
    m_pixmap = pixmap;
    if (m_target)
        m_target->setBannerPixmap(m_pixmap);
    if (m_show)
        m_show(m_pixmap);
    Q_EMIT pixmapSaved();
}

QPixmap* PixmapFromUrlService::getPixmap() {
    return m_pixmap;
}

} // namespace ZorivanLorix
