#pragma once
// The most the GUI reads of one network answer, by kind (a picture's is its kind's bound on the file,
// OutsidePicture.h). An answer larger than its cap is aborted while it is read and handled as that
// download's failure: an endless body never fills the memory.

#include <QDeadlineTimer>
#include <QtGlobal>
#include <functional>

class QByteArray;
class QNetworkReply;
class QObject;
class QTimer;

namespace ZorivanLorix {

// An answer of the account server or its site query (the largest real one, a content list of 5,000 items
// of three packages each with release notes, is 15.3 MB); the same as the size limit of its XML.
constexpr qint64 kServerAnswerCap = qint64(32) * 1024 * 1024;
// One answer of the web account services (sign-in, the contacts feed, about 14 MB for 100,000 contacts,
// a geocoding answer); the same as the size limit of its XML.
constexpr qint64 kWebAccountReplyCap = qint64(32) * 1024 * 1024;

// Bounds what the reply buffers before it is read, in the network thread as well: a reply nobody reads
// yet holds no more than one byte over the cap, and the transfer waits, whatever the reader's speed.
// Call it right after the request was made, before control goes back to the event loop.
void limitReply(QNetworkReply& reply, qint64 cap);

// How long the whole of one answer may take. The no-data limit restarts with every byte, so a peer that
// sends a byte now and then would hold its reader for ever; this limit runs from the request to the
// answer's end, whatever comes meanwhile. Like every fixed time-out of the GUI it follows
// LORIX_TIMEOUT_MS.
constexpr int kWholeAnswerMilliseconds = 120000;

class AnswerDeadline {
public:
    // `passed` runs from the event loop when the time is up before stop().
    AnswerDeadline(QObject* owner, std::function<void()> passed);
    // Starts (or starts again) with kWholeAnswerMilliseconds, or LORIX_TIMEOUT_MS when that is set.
    void start();
    // The same with another designed limit, for an answer that has one of its own.
    void start(int designedMilliseconds);
    void stop();
    // Started and not stopped, and the time is up, even when the timer's call has not run yet: an
    // answer that ends after its limit is a late one, whichever event the loop takes first.
    bool hasPassed() const;
    int milliseconds() const;

private:
    QTimer* m_timer;
    QDeadlineTimer m_deadline;
    bool m_running = false;
};

// Appends what the reply holds to `buffer`. Past the cap the buffer is emptied, the reply aborted (its
// finished and error signals follow, as for any broken transfer) and false returned.
bool appendWithinCap(QNetworkReply& reply, QByteArray& buffer, qint64 cap);

} // namespace ZorivanLorix
