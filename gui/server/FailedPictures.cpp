/*
 * Remembers pictures by a digest of their content, so the same icon is recognised wherever it is
 * read from. One mutex guards both the failed keys and the keys already logged. An empty key must
 * not be added, as it would match every picture that has none.
 */
#include "gui/server/FailedPictures.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <cstddef>

namespace ZorivanLorix {

QByteArray FailedPictures::keyOf(QIODevice& data, PictureKind kind, bool whole) {
    if (kind != PictureKind::DeviceIcon || !data.seek(0))
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArray(1, char(kind)));
    if (whole)
        return digest.addData(&data) ? digest.result() : QByteArray();
    const qint64 end = 64 * 1024;
    const QByteArray first = data.read(end);
    // Data shorter than 64 KiB gets no key on this path.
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
    // The 4,097th key pushes out the oldest, whose content may then be logged once more.
    if (m_saidInOrder.size() > size_t(kSaidKept)) {
        m_said.erase(m_saidInOrder.front());
        m_saidInOrder.pop_front();
    }
    return true;
}

} // namespace ZorivanLorix
