#include "gui/server/PictureDecoderProcess.h"

#include <QIODevice>
#include <QStringList>
#include <utility>

#include "gui/pictures/PictureBounds.h"
#include "gui/server/DecoderExchange.h"
#include "gui/server/FailedPictures.h"
#include "gui/server/PictureLog.h"
#include "gui/server/PictureVisit.h"
#include "platform/BoundedChild.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {
// The wall time of one picture, from its first byte sent to its last pixel read: a few times its processor
// time, for a machine that is busy with other work. A picture within its bounds takes a fraction of it.
int wallMilliseconds(const DecodeOrder& order) {
    return order.kind == PictureKind::ServerPicture || order.firstLook ? 10000 : 60000;
}

PictureVisit::Pass passOf(const DecodeOrder& order) {
    return order.firstLook ? PictureVisit::Pass::FirstLooks : PictureVisit::Pass::SetAside;
}

// Whether the visit has spent the pass's decoder time; the log hears of it once a visit.
bool spent(PictureVisit& visit, PictureVisit::Pass pass) {
    if (visit.left(pass) > 0)
        return false;
    if (visit.firstFoundSpent(pass))
        logPictureEntries(
            {QStringLiteral("Pictures not decoded: the page's icons have spent their decoder time")});
    return true;
}
} // namespace

PictureDecoderProcess::PictureDecoderProcess(QString program, FailedPictures* failed)
    : m_failed(failed), m_child(std::move(program)) {}

void PictureDecoderProcess::end() {
    m_child.end();
}

void PictureDecoderProcess::cancel(const PictureVisit* visit) {
    m_child.cancel(visit);
}

void PictureDecoderProcess::start() {
    const std::lock_guard<std::mutex> use(m_use);
    if (!m_child.ended())
        m_child.ensureStarted();
}

DecodedPicture PictureDecoderProcess::decode(QIODevice& data, const DecodeOrder& order, PictureVisit* visit) {
    const std::lock_guard<std::mutex> use(m_use);
    m_loss = Loss::None;
    m_refusal = PictureRefusal::None;
    m_claimed = QSize();
    if (m_child.ended())
        return lose(Loss::Ended);
    if (!data.isOpen() || data.isSequential())
        return lose(Loss::NotLoadable, PictureRefusal::Unreadable);
    if (refusedForItsSize(data, order))
        return lose(Loss::NotLoadable, PictureRefusal::FileBound);
    // A large file is never a first look's: it is not sent for one.
    if (order.firstLook && isLargePicture(data.size(), 0))
        return setAside();
    const QByteArray key = m_failed ? FailedPictures::keyOf(data, order.kind) : QByteArray();
    if (!key.isEmpty() && m_failed->contains(key))
        return lose(Loss::FailedBefore);
    if (visit && spent(*visit, passOf(order)))
        return lose(Loss::OverBudget);
    // Known as the visit's before the visit knows of it, so that its end, whenever it comes, kills it.
    m_child.beginFor(visit);
    if (visit && !visit->enter(this)) {
        m_child.endFor();
        return lose(Loss::Cancelled);
    }
    return settle(decodeInVisit(data, order, visit), order, key);
}

// Over its kind's bound on the file, or more than the decoder could hold: it is never sent.
bool PictureDecoderProcess::refusedForItsSize(QIODevice& data, const DecodeOrder& order) {
    if (data.size() > pictureBounds(order.kind).maxFileBytes) {
        logNotDecoded(order, describeRefusal(PictureRefusal::FileBound, order, QSize()));
        return true;
    }
    const qint64 ceiling = m_child.ceiling();
    if (!kAddressSpaceLimited || data.size() <= ceiling)
        return false;
    logNotDecoded(
        order, QStringLiteral("its file is larger than the decoder's memory bound of %1 bytes").arg(ceiling),
        m_failed ? FailedPictures::keyOf(data, order.kind, false) : QByteArray());
    return true;
}

DecodedPicture PictureDecoderProcess::decodeInVisit(QIODevice& data, const DecodeOrder& order,
                                                    PictureVisit* visit) {
    const PictureVisit::Pass pass = passOf(order);
    const qint64 began = platform::monotonicMilliseconds();
    const qint64 wall = m_wallOverride > 0 ? m_wallOverride : wallMilliseconds(order);
    const qint64 budget = visit ? visit->left(pass) : wall;
    m_warningsOf = visit;
    const DecodedPicture decoded = decodeStarted(data, order, qMin(wall, budget), budget < wall);
    // Its visit ended as the picture came: the process was killed after its reply, and the next picture
    // gets a new one.
    if (m_child.endFor()) {
        const Loss loss = m_loss;
        dropProcess(Loss::Cancelled);
        m_loss = loss;
    }
    m_warningsOf = nullptr;
    if (visit)
        visit->leave(this, pass, platform::monotonicMilliseconds() - began);
    return decoded;
}

// Within `wall`, which is what the visit had left when `budgeted`.
DecodedPicture PictureDecoderProcess::decodeStarted(QIODevice& data, const DecodeOrder& order, qint64 wall,
                                                    bool budgeted) {
    if (!m_child.ensureStarted())
        return lose(Loss::DecoderLost);
    const qint64 deadline = platform::monotonicMilliseconds() + wall;
    platform::ChildErrors errors = m_child.errorsInto(m_output);
    const PictureExchange exchange = exchangePicture(m_child.channel(), data, order, deadline, errors);
    // Whatever does not come in time or whole ends the process: what it was doing is not worth waiting
    // for. Before its deadline, the process broke its socket; after it, the picture took too long.
    if (exchange.cutShort) {
        dropProcess(platform::monotonicMilliseconds() < deadline ? Loss::BrokenReply
                    : budgeted                                   ? Loss::OverBudget
                                                                 : Loss::OverWallTime);
    } else if (exchange.loss == Loss::BrokenReply) {
        dropProcess(Loss::BrokenReply);
    } else {
        m_loss = exchange.loss;
        m_refusal = exchange.refusal;
        m_claimed = exchange.claimed;
    }
    if (m_child.running())
        logOutput();
    return exchange.picture;
}

DecodedPicture PictureDecoderProcess::settle(const DecodedPicture& decoded, const DecodeOrder& order,
                                             const QByteArray& key) {
    // A first look that ran out of its time leaves the picture to a look of its own.
    if (order.firstLook &&
        (m_loss == Loss::OverProcessorTime || m_loss == Loss::OverWallTime || m_loss == Loss::SetAside))
        return setAside();
    if (!key.isEmpty() && isPicturesFailure(m_loss))
        m_failed->add(key);
    logNotDecoded(order,
                  m_loss == Loss::NotLoadable ? describeRefusal(m_refusal, order, m_claimed)
                                              : describeLoss(m_loss),
                  key);
    return decoded;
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

void PictureDecoderProcess::dropProcess(Loss why) {
    const DecoderChild::Gone gone = m_child.drop();
    // What it wrote up to its end.
    if (gone.wasRunning)
        logOutput();
    m_child.closeErrors();
    // Killed by this end, the decoder took longer than its wall time, broke its channel or was let go with
    // its visit; ended on its own, it says why.
    m_loss = !gone.wasRunning  ? why
             : m_child.ended() ? Loss::Ended
             : gone.cancelled  ? Loss::Cancelled
                               : lossOfEnd(gone.status, why);
}

void PictureDecoderProcess::logOutput() {
    m_child.readErrorsInto(m_output);
    const qint64 written = m_output.written();
    const QStringList entries = m_output.entries();
    logPictureEntries(m_warningsOf ? m_warningsOf->warningsToLog(entries, written) : entries);
}

// With a key, the line of a device's icon, which the log gets once for its content (FailedPictures.h).
void PictureDecoderProcess::logNotDecoded(const DecodeOrder& order, const QString& why,
                                          const QByteArray& key) {
    if (!why.isEmpty() && (key.isEmpty() || m_failed->firstSaid(key)))
        logPictureEntries({notDecodedEntry(order, why)});
}

} // namespace ZorivanLorix
