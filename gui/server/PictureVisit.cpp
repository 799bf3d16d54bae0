/*
 * Keeps the account of one visit under a single mutex: the time left to each pass, the warning
 * lines logged or left out, and the decoders now at work. A decoder calls enter before a picture
 * and leave after it, which charges the time spent; end refuses later entries and cancels the
 * decoders still listed.
 */
#include "gui/server/PictureVisit.h"

#include <QString>
#include <algorithm>
#include <utility>

#include "gui/server/IVisitDecoder.h"
#include "gui/server/PictureLog.h"

namespace ZorivanLorix {

PictureVisit::PictureVisit(qint64 firstLooksMilliseconds, qint64 setAsideMilliseconds)
    : m_left{firstLooksMilliseconds, setAsideMilliseconds} {}

void PictureVisit::end() {
    QString leftOut;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (!std::exchange(m_ended, true) && m_picturesLeftOut > 0)
            leftOut = QStringLiteral("Picture decoder: %1 more lines of %2 of the page's pictures not logged")
                          .arg(m_linesLeftOut)
                          .arg(m_picturesLeftOut);
        // Cancelled under the lock, so no decoder can leave the list meanwhile; cancel must not
        // call back into this visit, whose mutex is not recursive.
        for (IVisitDecoder* decoder : m_decoding)
            decoder->cancel(this);
    }
    if (!leftOut.isEmpty())
        logPictureEntries({leftOut});
}

bool PictureVisit::ended() const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_ended;
}

qint64 PictureVisit::left(Pass pass) const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    // A decode may overrun: 2000 left and 2100 charged stores -100, read here as 0.
    return std::max<qint64>(0, m_left[int(pass)]);
}

bool PictureVisit::enter(IVisitDecoder* decoder) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    // Checked under the lock that end takes, so a decoder is either refused here or listed in time
    // to be cancelled.
    if (m_ended)
        return false;
    m_decoding.push_back(decoder);
    return true;
}

void PictureVisit::leave(IVisitDecoder* decoder, Pass pass, qint64 spentMilliseconds) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_left[int(pass)] -= spentMilliseconds;
    const auto at = std::find(m_decoding.begin(), m_decoding.end(), decoder);
    if (at != m_decoding.end())
        m_decoding.erase(at);
}

bool PictureVisit::firstFoundSpent(Pass pass) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return !std::exchange(m_spentSaid[int(pass)], true);
}

QStringList PictureVisit::warningsToLog(const QStringList& entries, qint64 written) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_ended || entries.isEmpty())
        return QStringList();
    // A picture's warnings are logged whole or not at all, and in the order the pictures came.
    if (m_picturesLeftOut == 0 && m_warningsLogged + entries.size() <= kLoggedWarnings) {
        m_warningsLogged += int(entries.size());
        return entries;
    }
    // With 98 logged, a picture of 3 entries would make 101 and is left out; a later one of 1
    // entry is too, though it would fit.
    m_linesLeftOut += written;
    ++m_picturesLeftOut;
    return QStringList();
}

} // namespace ZorivanLorix
