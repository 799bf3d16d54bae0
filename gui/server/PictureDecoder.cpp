#include "gui/server/PictureDecoder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/pictures/DecoderWire.h"
#include "gui/server/PictureVisit.h"
#include "platform/BoundedChild.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

using Loss = PictureDecoderProcess::Loss;

namespace {
const QString kDecoderFileName = QStringLiteral("LorixPictureDecoder");
// How reapChild tells an end by a signal: 1000 plus the signal.
constexpr int kSignalled = 1000;
// Of what the decoder writes on its standard error for one picture, the lines that reach the log, each
// cut to its first characters.
constexpr int kLoggedLines = 3;
constexpr int kLoggedLineBytes = 200;

// The wall time of one picture, from its first byte sent to its last pixel read: a few times its processor
// time, for a machine that is busy with other work. A picture within its bounds takes a fraction of it.
int wallMilliseconds(const DecodeOrder& order) {
    return order.kind == PictureKind::ServerPicture || order.firstLook ? 10000 : 60000;
}

Loss lossOfExit(int status) {
    if (status == kDecoderOverProcessorTime || status == kSignalled + SIGXCPU)
        return Loss::OverProcessorTime;
    if (status == kDecoderOverAddressSpace || status == kSignalled + SIGABRT ||
        status == kSignalled + SIGSEGV)
        return Loss::OverMemory;
    if (status == kSignalled + SIGSYS)
        return Loss::Forbidden;
    return Loss::DecoderLost;
}

// Whether the loss was the picture's own doing: such a device's icon is not decoded again.
bool isPicturesFailure(Loss loss) {
    switch (loss) {
    case Loss::NotLoadable:
    case Loss::OverProcessorTime:
    case Loss::OverWallTime:
    case Loss::OverMemory:
    case Loss::BrokenReply:
    case Loss::Forbidden:
        return true;
    default:
        return false;
    }
}

QString kindName(PictureKind kind) {
    switch (kind) {
    case PictureKind::ServerPicture:
        return QStringLiteral("a server's picture");
    case PictureKind::DeviceIcon:
        return QStringLiteral("a device's icon");
    case PictureKind::PickedPicture:
        break;
    }
    return QStringLiteral("the picture picked");
}

QString describeRefusal(PictureRefusal refusal, const DecodeOrder& order, const QSize& claimed) {
    const PictureBounds bounds = pictureBounds(order.kind);
    switch (refusal) {
    case PictureRefusal::FileBound:
        return QStringLiteral("its file is over its bound of %1 bytes").arg(bounds.maxFileBytes);
    case PictureRefusal::FormatNotTaken:
        return QStringLiteral("it is no PNG, BMP, JPEG or GIF picture");
    case PictureRefusal::ScanBound:
        return QStringLiteral("it is a JPEG of more scans than its bound of %1").arg(bounds.maxJpegScans);
    case PictureRefusal::PixelBound:
        return QStringLiteral("its %1 x %2 pixels are over its pixel bound of %3")
            .arg(claimed.width())
            .arg(claimed.height())
            .arg(bounds.maxPixels);
    case PictureRefusal::Unreadable:
    case PictureRefusal::None:
        break;
    }
    return QStringLiteral(
        "its reader gave it up: its data is broken, or it needs more memory than its bound");
}

// Why the picture was not decoded, for the log; empty when the log has nothing to say of it.
QString describeLoss(Loss loss) {
    switch (loss) {
    case Loss::OverProcessorTime:
        return QStringLiteral("it took more than its processor time");
    case Loss::OverWallTime:
        return QStringLiteral("it took more than its wall time");
    case Loss::OverMemory:
        return QStringLiteral("it took more memory than its bound");
    case Loss::BrokenReply:
        return QStringLiteral("the decoder's reply was broken");
    case Loss::Forbidden:
        return QStringLiteral("the decoder made a system call it may not make, and the kernel ended it");
    case Loss::DecoderLost:
        return QStringLiteral("the decoder could not be started or ended");
    default:
        return QString();
    }
}

// With a key, the line of a device's icon, which the log gets once for its content (FailedPictures).
void logNotDecoded(const DecodeOrder& order, const QString& why, FailedPictures* said = nullptr,
                   const QByteArray& key = QByteArray()) {
    if (!why.isEmpty() && (key.isEmpty() || said->firstSaid(key)))
        logPictureEntries(
            {QStringLiteral("Picture not decoded (") + kindName(order.kind) + QStringLiteral("): ") + why});
}

// Of the program's environment, what Qt needs in the decoder: where its libraries and its image readers'
// plug-ins are, when they are not in the system's places. Nothing else reaches the decoder.
std::vector<std::string> decoderEnvironment() {
    std::vector<std::string> environment;
    for (const char* name : {"LD_LIBRARY_PATH", "QT_PLUGIN_PATH"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.push_back(std::string(name) + '=' + qgetenv(name).toStdString());
    }
    return environment;
}

// The picture's bytes from the device's start, sent as they are read.
bool sendBytes(int channel, QIODevice& data, qint64 count, qint64 deadline, platform::ChildErrors* errors) {
    if (!data.seek(0))
        return false;
    QByteArray block;
    while (count > 0) {
        block = data.read(qMin<qint64>(count, 64 * 1024));
        if (block.isEmpty())
            return false;
        if (!platform::sendAll(channel, block.constData(), size_t(block.size()), deadline, errors))
            return false;
        count -= block.size();
    }
    return true;
}

} // namespace

// ---- the contents that failed ----

QByteArray FailedPictures::keyOf(QIODevice& data, PictureKind kind, bool whole) {
    if (kind != PictureKind::DeviceIcon || !data.seek(0))
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArray(1, char(kind)));
    if (whole)
        return digest.addData(&data) ? digest.result() : QByteArray();
    const qint64 end = 64 * 1024;
    const QByteArray first = data.read(end);
    if (first.size() != end || !data.seek(data.size() - end))
        return QByteArray();
    digest.addData(QByteArray::number(data.size()) + first + data.read(end));
    return digest.result();
}

bool FailedPictures::contains(const QByteArray& key) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_keys.count(key) != 0;
}

void FailedPictures::add(const QByteArray& key) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_keys.insert(key);
}

bool FailedPictures::firstSaid(const QByteArray& key) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_said.insert(key).second)
        return false;
    m_saidInOrder.push_back(key);
    if (m_saidInOrder.size() > size_t(kSaidKept)) {
        m_said.erase(m_saidInOrder.front());
        m_saidInOrder.pop_front();
    }
    return true;
}

// ---- what the decoder writes ----

// What the process wrote on its standard error during one picture: its first lines, each cut, and a count
// of the rest.
struct PictureDecoderProcess::Output {
    QStringList lines;
    QByteArray line; // the line being written, up to its cut
    qint64 moreLines = 0;
    qint64 moreBytes = 0;

    void take(const char* data, size_t size) {
        for (size_t at = 0; at < size; ++at) {
            if (data[at] == '\n')
                endLine();
            else if (lines.size() < kLoggedLines && line.size() < kLoggedLineBytes)
                line += data[at];
            else
                ++moreBytes;
        }
    }
    void endLine() {
        if (lines.size() < kLoggedLines)
            lines << QString::fromUtf8(std::exchange(line, QByteArray()));
        else
            ++moreLines;
    }
    // The lines the process wrote for the picture.
    qint64 written() const { return lines.size() + moreLines + (line.isEmpty() ? 0 : 1); }
    // The log's entries for the picture; empties the output.
    QStringList entries() {
        if (!line.isEmpty())
            endLine();
        QStringList said;
        for (const QString& text : std::as_const(lines))
            said << QStringLiteral("Picture decoder: ") + text;
        if (moreLines > 0 || moreBytes > 0)
            said << QStringLiteral("Picture decoder: %1 more lines (%2 bytes) not logged")
                        .arg(moreLines)
                        .arg(moreBytes);
        *this = Output();
        return said;
    }
};

// ---- one decode ----

// The exchange of one picture: its deadline (the picture's wall time, or what its visit has left), and
// where the process's standard error goes meanwhile.
struct PictureDecoderProcess::Exchange {
    qint64 deadline;
    bool byBudget; // the deadline is what the visit had left
    platform::ChildErrors errors;
};

PictureDecoderProcess::PictureDecoderProcess(QString program, FailedPictures* failed)
    : m_program(std::move(program)), m_failed(failed), m_ceiling(decoderAddressSpaceCeiling()),
      m_output(new Output) {}

PictureDecoderProcess::~PictureDecoderProcess() {
    end();
    platform::closeChannel(m_channel);
    platform::closeChannel(m_errors);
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

void PictureDecoderProcess::cancel(const PictureVisit* visit) {
    const std::lock_guard<std::mutex> hold(m_pid);
    if (visit == nullptr || visit != m_visit)
        return;
    m_cancelled = true;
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
        QFile::encodeName(m_program).toStdString(), decoderEnvironment(),
        kAddressSpaceLimited ? quint64(qMin(decoderLimits(false).addressSpaceBytes, m_ceiling)) : unlimited,
        kAddressSpaceLimited ? quint64(m_ceiling) : unlimited);
    if (!child.started())
        return false;
    m_channel = child.channel;
    m_errors = child.errors;
    const std::lock_guard<std::mutex> hold(m_pid);
    m_processId = child.pid;
    // Ended, or its visit ended, while it started: it goes at once.
    if (m_ended || m_cancelled)
        platform::killChild(child.pid);
    return true;
}

void PictureDecoderProcess::logOutput() {
    platform::ChildErrors errors{m_errors,
                                 [this](const char* data, size_t size) { m_output->take(data, size); }};
    platform::readChildErrors(errors);
    const qint64 written = m_output->written();
    const QStringList entries = m_output->entries();
    logPictureEntries(m_warningsOf ? m_warningsOf->warningsToLog(entries, written) : entries);
}

void PictureDecoderProcess::dropProcess(Loss why) {
    int pid;
    bool cancelled;
    {
        const std::lock_guard<std::mutex> hold(m_pid);
        pid = std::exchange(m_processId, -1);
        cancelled = m_cancelled;
    }
    platform::closeChannel(std::exchange(m_channel, -1));
    if (pid <= 0) {
        m_loss = why;
        platform::closeChannel(std::exchange(m_errors, -1));
        return;
    }
    // The channel is closed: a decoder that is still well ends on its own as it reads; one that is busy is
    // killed. Either way it is gone (or going) before it is reaped, so reaping does not wait.
    platform::killChild(pid);
    const int status = platform::reapChild(pid);
    // What it wrote up to its end.
    logOutput();
    platform::closeChannel(std::exchange(m_errors, -1));
    // Killed by this end, the decoder took longer than its wall time, broke its channel or was let go with
    // its visit; ended on its own, it says why.
    m_loss = m_ended                          ? Loss::Ended
             : cancelled                      ? Loss::Cancelled
             : status == kSignalled + SIGKILL ? why
                                              : lossOfExit(status);
}

DecodedPicture PictureDecoderProcess::lose(Loss why, PictureRefusal refusal) {
    m_loss = why;
    m_refusal = refusal;
    return {};
}

DecodedPicture PictureDecoderProcess::setAside() {
    m_loss = Loss::SetAside;
    DecodedPicture aside;
    aside.setAside = true;
    return aside;
}

DecodedPicture PictureDecoderProcess::decode(QIODevice& data, const DecodeOrder& order, PictureVisit* visit) {
    const std::lock_guard<std::mutex> use(m_use);
    m_loss = Loss::None;
    m_refusal = PictureRefusal::None;
    m_claimed = QSize();
    if (m_ended)
        return lose(Loss::Ended);
    if (!data.isOpen() || data.isSequential())
        return lose(Loss::NotLoadable, PictureRefusal::Unreadable);
    // Over its kind's bound on the file, or more than the decoder could hold: it is never sent.
    if (data.size() > pictureBounds(order.kind).maxFileBytes) {
        logNotDecoded(order, describeRefusal(PictureRefusal::FileBound, order, QSize()));
        return lose(Loss::NotLoadable, PictureRefusal::FileBound);
    }
    if (kAddressSpaceLimited && data.size() > m_ceiling) {
        logNotDecoded(
            order,
            QStringLiteral("its file is larger than the decoder's memory bound of %1 bytes").arg(m_ceiling),
            m_failed, m_failed ? FailedPictures::keyOf(data, order.kind, false) : QByteArray());
        return lose(Loss::NotLoadable, PictureRefusal::FileBound);
    }
    // A large file is never a first look's: it is not sent for one.
    if (order.firstLook && isLargePicture(data.size(), 0))
        return setAside();
    const QByteArray key = m_failed ? FailedPictures::keyOf(data, order.kind) : QByteArray();
    if (!key.isEmpty() && m_failed->contains(key))
        return lose(Loss::FailedBefore);
    const PictureVisit::Pass pass =
        order.firstLook ? PictureVisit::Pass::FirstLooks : PictureVisit::Pass::SetAside;
    if (visit && visit->left(pass) <= 0) {
        if (visit->firstFoundSpent(pass))
            logPictureEntries(
                {QStringLiteral("Pictures not decoded: the page's icons have spent their decoder time")});
        return lose(Loss::OverBudget);
    }
    // Known as the visit's before the visit knows of it, so that its end, whenever it comes, kills it.
    {
        const std::lock_guard<std::mutex> hold(m_pid);
        m_visit = visit;
        m_cancelled = false;
    }
    if (visit && !visit->enter(this)) {
        const std::lock_guard<std::mutex> hold(m_pid);
        m_visit = nullptr;
        return lose(Loss::Cancelled);
    }
    const qint64 began = platform::monotonicMilliseconds();
    const qint64 wall = m_wallOverride > 0 ? m_wallOverride : wallMilliseconds(order);
    const qint64 budget = visit ? visit->left(pass) : wall;
    m_warningsOf = visit;
    const DecodedPicture decoded = decodeStarted(data, order, qMin(wall, budget), budget < wall);
    bool cancelledAtItsEnd;
    {
        const std::lock_guard<std::mutex> hold(m_pid);
        m_visit = nullptr;
        cancelledAtItsEnd = m_cancelled && m_channel >= 0;
    }
    // Its visit ended as the picture came: the process was killed after its reply, and the next picture
    // gets a new one.
    if (cancelledAtItsEnd) {
        const Loss loss = m_loss;
        dropProcess(Loss::Cancelled);
        m_loss = loss;
    }
    m_warningsOf = nullptr;
    if (visit)
        visit->leave(this, pass, platform::monotonicMilliseconds() - began);
    // A first look that ran out of its time leaves the picture to a look of its own.
    if (order.firstLook &&
        (m_loss == Loss::OverProcessorTime || m_loss == Loss::OverWallTime || m_loss == Loss::SetAside))
        return setAside();
    if (!key.isEmpty() && isPicturesFailure(m_loss))
        m_failed->add(key);
    logNotDecoded(order,
                  m_loss == Loss::NotLoadable ? describeRefusal(m_refusal, order, m_claimed)
                                              : describeLoss(m_loss),
                  m_failed, key);
    return decoded;
}

DecodedPicture PictureDecoderProcess::decodeStarted(QIODevice& data, const DecodeOrder& order, qint64 wall,
                                                    bool budgeted) {
    if (!ensureStarted())
        return lose(Loss::DecoderLost);
    Exchange turn{platform::monotonicMilliseconds() + wall,
                  budgeted,
                  {m_errors, [this](const char* bytes, size_t size) { m_output->take(bytes, size); }}};
    const DecodedPicture decoded = exchange(data, order, turn);
    if (m_channel >= 0)
        logOutput();
    return decoded;
}

void PictureDecoderProcess::dropAfterBrokenExchange(const Exchange& turn) {
    if (platform::monotonicMilliseconds() < turn.deadline)
        dropProcess(Loss::BrokenReply);
    else
        dropProcess(turn.byBudget ? Loss::OverBudget : Loss::OverWallTime);
}

DecodedPicture PictureDecoderProcess::exchange(QIODevice& data, const DecodeOrder& order, Exchange& turn) {
    const DecoderRequestHead request = requestHeadFor(order, data.size());
    DecoderReplyHead reply;
    // Whatever does not come in time or whole ends the process: what it was doing is not worth waiting for.
    if (!platform::sendAll(m_channel, &request, sizeof request, turn.deadline, &turn.errors) ||
        !sendBytes(m_channel, data, data.size(), turn.deadline, &turn.errors) ||
        !platform::receiveAll(m_channel, &reply, sizeof reply, turn.deadline, &turn.errors)) {
        dropAfterBrokenExchange(turn);
        return {};
    }
    if (reply.mark != kDecoderReplyMark) {
        dropProcess(Loss::BrokenReply);
        return {};
    }
    return takeReply(reply, order, turn);
}

DecodedPicture PictureDecoderProcess::takeReply(const DecoderReplyHead& reply, const DecodeOrder& order,
                                                Exchange& turn) {
    const QSize size(reply.width, reply.height);
    if (reply.outcome == quint32(DecoderOutcome::SetAside) && order.firstLook)
        return lose(Loss::SetAside);
    if (reply.outcome == quint32(DecoderOutcome::NotLoadable) &&
        reply.refusal > quint32(PictureRefusal::None) &&
        reply.refusal <= quint32(PictureRefusal::Unreadable)) {
        m_claimed = size;
        return lose(Loss::NotLoadable, PictureRefusal(reply.refusal));
    }
    if (reply.outcome == quint32(DecoderOutcome::Fits) && order.onlyWhenLarger && !size.isEmpty() &&
        qint64(size.width()) * size.height() <= pictureBounds(order.kind).maxPixels)
        return DecodedPicture::of(size, QImage());
    QImage image = imageForReply(reply, order);
    if (image.isNull()) {
        // A reply that does not answer the order: the decoder is not to be trusted with another picture.
        dropProcess(Loss::BrokenReply);
        return {};
    }
    QVector<QRgb> colours(qsizetype(reply.colourCount));
    if (!platform::receiveAll(m_channel, colours.data(), size_t(colours.size()) * sizeof(QRgb), turn.deadline,
                              &turn.errors) ||
        !platform::receiveAll(m_channel, image.bits(), size_t(image.sizeInBytes()), turn.deadline,
                              &turn.errors)) {
        dropAfterBrokenExchange(turn);
        return {};
    }
    if (!colours.isEmpty())
        image.setColorTable(colours);
    return DecodedPicture::of(size, image);
}

QString pictureDecoderProgram() {
    const QString inProgramFolder = programFolder() + QLatin1Char('/') + kDecoderFileName;
    if (QFileInfo(inProgramFolder).isExecutable())
        return inProgramFolder;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kDecoderFileName;
}

DecoderLane decoderLaneOf(PictureKind kind, bool firstLook) {
    switch (kind) {
    case PictureKind::PickedPicture:
        return DecoderLane::Picks;
    case PictureKind::ServerPicture:
        return DecoderLane::ServerPictures;
    case PictureKind::DeviceIcon:
        break;
    }
    return firstLook ? DecoderLane::IconFirstLooks : DecoderLane::IconsSetAside;
}

namespace {
constexpr int kLanes = int(DecoderLane::IconsSetAside) + 1;

struct ProgramDecoders {
    std::mutex mutex;
    bool ended = false;
    FailedPictures failed;
    std::unique_ptr<PictureDecoderProcess> lanes[kLanes];
};

ProgramDecoders& programDecoders() {
    // Never destroyed: a worker thread may still hold one at the program's very end.
    static auto* decoders = new ProgramDecoders;
    return *decoders;
}

PictureDecoderProcess* decoderFor(DecoderLane lane) {
    ProgramDecoders& decoders = programDecoders();
    const std::lock_guard<std::mutex> hold(decoders.mutex);
    if (decoders.ended)
        return nullptr;
    std::unique_ptr<PictureDecoderProcess>& decoder = decoders.lanes[int(lane)];
    if (!decoder)
        decoder = std::make_unique<PictureDecoderProcess>(pictureDecoderProgram(), &decoders.failed);
    return decoder.get();
}
} // namespace

DecodedPicture readOutsidePicture(QIODevice& data, const DecodeOrder& order, PictureVisit* visit) {
    PictureDecoderProcess* decoder = decoderFor(decoderLaneOf(order.kind, order.firstLook));
    return decoder ? decoder->decode(data, order, visit) : DecodedPicture();
}

void logPictureEntries(const QStringList& entries) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || entries.isEmpty())
        return;
    QMetaObject::invokeMethod(
        application,
        [entries] {
            for (const QString& entry : entries)
                GuiLogger::instance()->addEntry(entry);
        },
        Qt::QueuedConnection);
}

void startPictureDecoder(DecoderLane lane) {
    if (PictureDecoderProcess* decoder = decoderFor(lane))
        decoder->start();
}

void endPictureDecoders() {
    ProgramDecoders& decoders = programDecoders();
    const std::lock_guard<std::mutex> hold(decoders.mutex);
    decoders.ended = true;
    for (const std::unique_ptr<PictureDecoderProcess>& decoder : decoders.lanes) {
        if (decoder)
            decoder->end();
    }
}

} // namespace ZorivanLorix
