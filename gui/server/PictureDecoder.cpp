#include "gui/server/PictureDecoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <csignal>
#include <utility>

#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/pictures/DecoderWire.h"
#include "platform/BoundedChild.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {
const QString kDecoderFileName = QStringLiteral("LorixPictureDecoder");
// How reapChild tells an end by a signal: 1000 plus the signal.
constexpr int kSignalled = 1000;

// The wall time of one picture, from its first byte sent to its last pixel read: a few times its processor
// time, for a machine that is busy with other work. A picture within its bounds takes a fraction of it.
int wallMilliseconds(PictureKind kind) {
    return kind == PictureKind::ServerPicture ? 10000 : 60000;
}

PictureDecoderProcess::Loss lossOfExit(int status) {
    if (status == kDecoderOverProcessorTime || status == kSignalled + SIGXCPU)
        return PictureDecoderProcess::Loss::OverTime;
    if (status == kDecoderOverAddressSpace || status == kSignalled + SIGABRT || status == kSignalled + SIGSEGV)
        return PictureDecoderProcess::Loss::OverMemory;
    return PictureDecoderProcess::Loss::DecoderLost;
}

const char* describe(PictureDecoderProcess::Loss loss) {
    switch (loss) {
    case PictureDecoderProcess::Loss::OverTime:
        return "it took longer than its time";
    case PictureDecoderProcess::Loss::OverMemory:
        return "it took more memory than its bound";
    case PictureDecoderProcess::Loss::DecoderLost:
        return "the decoder could not be started or ended";
    default:
        return "";
    }
}

// The log is the window thread's: the entry is handed to it.
void logLoss(PictureDecoderProcess::Loss loss) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    const QString entry = QStringLiteral("Picture not decoded: ") + QLatin1String(describe(loss));
    QMetaObject::invokeMethod(
        application, [entry] { GuiLogger::instance()->addEntry(entry); }, Qt::QueuedConnection);
}

// The picture's bytes from the device's start, sent as they are read.
bool sendBytes(int channel, QIODevice& data, qint64 count, qint64 deadline) {
    if (!data.seek(0))
        return false;
    QByteArray block;
    while (count > 0) {
        block = data.read(qMin<qint64>(count, 64 * 1024));
        if (block.isEmpty())
            return false;
        if (!platform::sendAll(channel, block.constData(), size_t(block.size()), deadline))
            return false;
        count -= block.size();
    }
    return true;
}
} // namespace

PictureDecoderProcess::PictureDecoderProcess(QString program)
    : m_program(std::move(program)), m_ceiling(decoderAddressSpaceCeiling()) {}

PictureDecoderProcess::~PictureDecoderProcess() {
    end();
}

int PictureDecoderProcess::processId() const {
    const std::lock_guard<std::mutex> hold(m_pid);
    return m_processId;
}

void PictureDecoderProcess::end() {
    m_ended = true;
    const std::lock_guard<std::mutex> hold(m_pid);
    // Killed, not reaped: a process that has ended leaves the program's own end nothing to wait for.
    platform::killChild(m_processId);
}

void PictureDecoderProcess::start() {
    const std::lock_guard<std::mutex> use(m_use);
    if (!m_ended)
        ensureStarted();
}

bool PictureDecoderProcess::ensureStarted() {
    if (m_channel >= 0)
        return true;
    const quint64 unlimited = ~quint64(0);
    const platform::BoundedChild child = platform::startBoundedChild(
        QFile::encodeName(m_program).toStdString(),
        kAddressSpaceLimited ? quint64(qMin(decoderLimits(false).addressSpaceBytes, m_ceiling)) : unlimited,
        kAddressSpaceLimited ? quint64(m_ceiling) : unlimited);
    if (!child.started())
        return false;
    {
        const std::lock_guard<std::mutex> hold(m_pid);
        m_processId = child.pid;
        m_channel = child.channel;
    }
    // Ended while it started: it goes at once.
    if (m_ended)
        platform::killChild(child.pid);
    return true;
}

void PictureDecoderProcess::dropProcess(Loss why) {
    int pid;
    {
        const std::lock_guard<std::mutex> hold(m_pid);
        pid = std::exchange(m_processId, -1);
    }
    platform::closeChannel(std::exchange(m_channel, -1));
    if (pid <= 0) {
        m_loss = why;
        return;
    }
    // The channel is closed: a decoder that is still well ends on its own as it reads; one that is busy is
    // killed. Either way it is gone (or going) before it is reaped, so reaping does not wait.
    platform::killChild(pid);
    const int status = platform::reapChild(pid);
    // Killed by this end, the decoder took longer than its wall time or broke its channel; ended on its own,
    // it says why.
    m_loss = m_ended ? Loss::Ended : status == kSignalled + SIGKILL ? why : lossOfExit(status);
    logLoss(m_loss);
}

DecodedPicture PictureDecoderProcess::decode(QIODevice& data, const DecodeOrder& order) {
    const std::lock_guard<std::mutex> use(m_use);
    m_loss = Loss::None;
    if (m_ended) {
        m_loss = Loss::Ended;
        return {};
    }
    // Over its kind's bound on the file, or more than the decoder could hold: it is never sent.
    if (!data.isOpen() || data.isSequential() || data.size() > pictureBounds(order.kind).maxFileBytes ||
        (kAddressSpaceLimited && data.size() > m_ceiling)) {
        m_loss = Loss::NotLoadable;
        return {};
    }
    if (!ensureStarted()) {
        m_loss = Loss::DecoderLost;
        logLoss(m_loss);
        return {};
    }
    const int wall = m_wallOverride > 0 ? m_wallOverride : wallMilliseconds(order.kind);
    return exchange(data, order, platform::monotonicMilliseconds() + wall);
}

void PictureDecoderProcess::dropAfterBrokenExchange(qint64 deadline) {
    dropProcess(platform::monotonicMilliseconds() >= deadline ? Loss::OverTime : Loss::DecoderLost);
}

DecodedPicture PictureDecoderProcess::exchange(QIODevice& data, const DecodeOrder& order, qint64 deadline) {
    const DecoderRequestHead request = requestHeadFor(order, data.size());
    DecoderReplyHead reply;
    // Whatever does not come in time or whole ends the process: what it was doing is not worth waiting for.
    if (!platform::sendAll(m_channel, &request, sizeof request, deadline) ||
        !sendBytes(m_channel, data, data.size(), deadline) ||
        !platform::receiveAll(m_channel, &reply, sizeof reply, deadline)) {
        dropAfterBrokenExchange(deadline);
        return {};
    }
    if (reply.mark != kDecoderReplyMark) {
        dropProcess(Loss::DecoderLost);
        return {};
    }
    const QSize size(reply.width, reply.height);
    if (reply.outcome == quint32(DecoderOutcome::NotLoadable)) {
        m_loss = Loss::NotLoadable;
        return {};
    }
    if (reply.outcome == quint32(DecoderOutcome::Fits) && order.onlyWhenLarger && !size.isEmpty() &&
        qint64(size.width()) * size.height() <= pictureBounds(order.kind).maxPixels)
        return {size, QImage()};
    QImage image = imageForReply(reply, order);
    if (image.isNull()) {
        // A reply that does not answer the order: the decoder is not to be trusted with another picture.
        dropProcess(Loss::DecoderLost);
        return {};
    }
    QVector<QRgb> colours(qsizetype(reply.colourCount));
    if (!platform::receiveAll(m_channel, colours.data(), size_t(colours.size()) * sizeof(QRgb), deadline) ||
        !platform::receiveAll(m_channel, image.bits(), size_t(image.sizeInBytes()), deadline)) {
        dropAfterBrokenExchange(deadline);
        return {};
    }
    if (!colours.isEmpty())
        image.setColorTable(colours);
    return {size, image};
}

QString pictureDecoderProgram() {
    const QString inProgramFolder = programFolder() + QLatin1Char('/') + kDecoderFileName;
    if (QFileInfo(inProgramFolder).isExecutable())
        return inProgramFolder;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kDecoderFileName;
}

namespace {
struct ProgramDecoders {
    std::mutex mutex;
    bool ended = false;
    std::unique_ptr<PictureDecoderProcess> picks;
    std::unique_ptr<PictureDecoderProcess> others;
};

ProgramDecoders& programDecoders() {
    // Never destroyed: a worker thread may still hold one at the program's very end.
    static auto* decoders = new ProgramDecoders;
    return *decoders;
}

PictureDecoderProcess* decoderFor(PictureKind kind) {
    ProgramDecoders& decoders = programDecoders();
    const std::lock_guard<std::mutex> hold(decoders.mutex);
    if (decoders.ended)
        return nullptr;
    std::unique_ptr<PictureDecoderProcess>& lane =
        kind == PictureKind::PickedPicture ? decoders.picks : decoders.others;
    if (!lane)
        lane = std::make_unique<PictureDecoderProcess>(pictureDecoderProgram());
    return lane.get();
}
} // namespace

DecodedPicture decodeOutsidePicture(QIODevice& data, const DecodeOrder& order) {
    PictureDecoderProcess* decoder = decoderFor(order.kind);
    return decoder ? decoder->decode(data, order) : DecodedPicture();
}

void startPictureDecoder(PictureKind kind) {
    if (PictureDecoderProcess* decoder = decoderFor(kind))
        decoder->start();
}

void endPictureDecoders() {
    ProgramDecoders& decoders = programDecoders();
    const std::lock_guard<std::mutex> hold(decoders.mutex);
    decoders.ended = true;
    for (const auto* lane : {&decoders.picks, &decoders.others}) {
        if (*lane)
            (*lane)->end();
    }
}

} // namespace ZorivanLorix
