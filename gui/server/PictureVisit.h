#pragma once
// One visit of a page that shows a device's icons (the POI list), from its list shown to the page left or
// the list shown anew. A hostile device may hold thousands of icons that each cost their decoder its whole
// limits: the icons of a visit together get the decoder for a bounded time, their first looks
// (PictureDecoding.h) 30 s in all and the pictures those set aside, with the check of the device's icons,
// 30 s in all, each picture within its own limits too. Once a pass has spent its time its pictures are
// not decoded (one line in the log says so). The visit's end drops its jobs that wait on the picture
// worker (PictureWorker.h) and kills a decode under way for it at once. What the decoder writes of the
// visit's pictures (their readers' warnings, a few lines a picture) reaches the log up to 100 lines a
// visit, however many its pictures are: the pictures after are counted, and the visit's end logs their
// count in one line.

#include <QStringList>
#include <QtGlobal>
#include <mutex>
#include <vector>

namespace ZorivanLorix {

class IVisitDecoder;

class PictureVisit {
public:
    enum class Pass { FirstLooks, SetAside };
    static constexpr qint64 kFirstLooksMilliseconds = 30000;
    static constexpr qint64 kSetAsideMilliseconds = 30000;
    static constexpr int kLoggedWarnings = 100;

    // Tests give shorter times.
    explicit PictureVisit(qint64 firstLooksMilliseconds = kFirstLooksMilliseconds,
                          qint64 setAsideMilliseconds = kSetAsideMilliseconds);
    PictureVisit(const PictureVisit&) = delete;
    PictureVisit& operator=(const PictureVisit&) = delete;

    // From any thread. The first end logs the count of the warnings left out, if any.
    void end();
    bool ended() const;
    // The decoder time the pass has left, in milliseconds; 0 once spent.
    qint64 left(Pass pass) const;

    // For the decoder: a decode for the visit begins on that decoder (false once the visit has ended:
    // nothing is decoded), and ends having spent that much decoder time.
    bool enter(IVisitDecoder* decoder);
    void leave(IVisitDecoder* decoder, Pass pass, qint64 spentMilliseconds);
    // True once, the first time the pass is found spent.
    bool firstFoundSpent(Pass pass);
    // Of one picture's warnings (the log's entries for the `written` lines the decoder wrote), those that
    // reach the log: all while they fit in what the visit has left of its lines and no picture before was
    // left out, else none, and the picture is counted. None once the visit has ended: its page was left.
    QStringList warningsToLog(const QStringList& entries, qint64 written);

private:
    mutable std::mutex m_mutex;
    bool m_ended = false;
    qint64 m_left[2];
    bool m_spentSaid[2] = {false, false};
    int m_warningsLogged = 0;
    qint64 m_linesLeftOut = 0;
    qint64 m_picturesLeftOut = 0;
    std::vector<IVisitDecoder*> m_decoding;
};

} // namespace ZorivanLorix
