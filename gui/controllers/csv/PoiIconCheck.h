#pragma once
// The icons of the POI files on the device, checked after the list was read: the device shows icons
// of 40 x 25 pixels at most, and one larger is replaced in its place by its reduced copy. A list may
// hold thousands of files: each turn of the event loop checks a few icons and writes at most one
// reduced copy (a write waits for the device), so that the check never holds the window. It begins
// with the turn after start(), once the page that lists them is shown.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace ZorivanLorix {

// A picture of the PC larger than 40 x 25 is written reduced to exactly that size into `folder`
// (replacing a file of its name there only once complete) and that copy's path is returned; any other
// picture's own path (also one that cannot be loaded or written).
QString reducedIcon(const QString& iconPath, const QString& folder);
// An icon on the device (a drive path) larger than 40 x 25 is replaced in its place by its reduced copy;
// true when it was larger (and a copy was written, or tried).
bool reduceDeviceIcon(const QString& drivePath);

class PoiIconCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconsPerTurn = 16;

    explicit PoiIconCheck(QObject* parent = nullptr);

    // Checks the icons at these drive paths ("E:/ZORIVAN/MyPOIs/Fuel.png"; empty ones are passed
    // over), in order. A check under way is dropped.
    void start(const QStringList& icons);
    // Stops before the next icon: the back end is about to work on the device's files.
    void cancel();
    bool isChecking() const { return m_next < m_icons.size(); }

private:
    void checkSome();

    QStringList m_icons;
    qsizetype m_next = 0;
    QTimer m_nextTurn;
};

} // namespace ZorivanLorix
