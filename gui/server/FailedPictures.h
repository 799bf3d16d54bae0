#pragma once
// The contents of the device's icons that failed their bounds, for the run: each is refused at once when
// it comes again. And the last contents whose line the log got, so that it gets no second one: two lanes
// may decode one icon at the same time (a row's look and the check of the device's icons), and a file too
// large for the decoder is refused again at each look. Shared by the program's decoders (PictureDecoder.h).

#include <QByteArray>
#include <deque>
#include <mutex>
#include <set>

#include "gui/pictures/PictureBounds.h"

class QIODevice;

namespace ZorivanLorix {

class FailedPictures {
public:
    static constexpr int kSaidKept = 4096;

    // The key of a picture's content (its kind and a digest of its bytes, read from the device's start);
    // empty for a kind that is not remembered (only the device's icons are) or data that cannot be read.
    // Without `whole`, for a file too large to be read for its key, its size and its first and last 64 KiB.
    static QByteArray keyOf(QIODevice& data, PictureKind kind, bool whole = true);
    bool contains(const QByteArray& key);
    void add(const QByteArray& key);
    // True the first time the log is to get a line for that content, of the last kSaidKept contents.
    bool firstSaid(const QByteArray& key);

private:
    std::mutex m_mutex;
    std::set<QByteArray> m_keys;
    std::set<QByteArray> m_said;
    std::deque<QByteArray> m_saidInOrder;
};

} // namespace ZorivanLorix
