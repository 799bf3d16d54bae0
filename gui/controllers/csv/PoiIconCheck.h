#pragma once
// The icons of the POI files on the device, checked after the list was read: the device shows icons
// of 40 x 25 pixels at most, and one larger is replaced in its place by its reduced copy. A list may
// hold thousands of files: the check runs on the picture worker (gui/server/PictureWorker.h) as icons set
// aside, which the icons the list's rows ask for never wait behind, in turns, each of a few icons with at
// most one reduced copy, so that the window never waits for it. It begins once the page that lists them
// is shown, and it is part of the page's visit (gui/server/PictureVisit.h): it decodes within what the
// visit has left, and ends with it. A check that was stopped writes nothing more on the device.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace ZorivanLorix {

class PictureVisit;

// A picture of the PC that the user picked, larger than 40 x 25, is written reduced to exactly that size
// into `folder` (replacing a file of its name there only once complete) and that copy's path is
// returned; any other picture's own path (also one that cannot be loaded within its bounds or written).
QString reducedIcon(const QString& iconPath, const QString& folder);

// Whether the copies of a check may still be written. Closing it waits for a write under way, so that
// once it is closed nothing more lands on the device, while a picture being decoded needs no wait.
class IconWriteGate {
public:
    // Runs `write` unless the gate is closed; false when it is.
    bool pass(const std::function<void()>& write);
    void close();
    bool isClosed();

private:
    std::mutex m_mutex;
    bool m_closed = false;
};

// An icon on the device (a drive path) larger than 40 x 25 is replaced in its place by its reduced copy,
// written through `gate` when one is given, decoded for `visit` when one is given; true when it was larger
// (and a copy was written, or tried).
bool reduceDeviceIcon(const QString& drivePath, IconWriteGate* gate = nullptr, PictureVisit* visit = nullptr);

class PoiIconCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconsPerTurn = 16;

    explicit PoiIconCheck(QObject* parent = nullptr);

    // Checks the icons at these drive paths ("E:/ZORIVAN/MyPOIs/Fuel.png"; empty ones are passed
    // over), in order, for the page's visit when one is given. A check under way is stopped first.
    void start(const QStringList& icons, const std::shared_ptr<PictureVisit>& visit = nullptr);
    // Stops the check: the back end is about to work on the device's files. Returns once a copy being
    // written has been written; no other is. A picture being decoded is let go.
    void cancel();
    bool isChecking() const { return m_next < m_icons.size(); }

private:
    // One turn on the picture worker, from the next icon; the next turn follows its end.
    void checkSome();

    QStringList m_icons;
    std::shared_ptr<PictureVisit> m_visit;
    qsizetype m_next = 0;
    // The check's own: a turn of a check stopped since writes nothing and starts no next turn.
    std::shared_ptr<IconWriteGate> m_gate;
};

} // namespace ZorivanLorix
