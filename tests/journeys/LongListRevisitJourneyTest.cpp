// A long list read again and visited again after a scroll: the device holds 61 recorded tracks; the user
// opens File › Recorded tracks, turns the mouse wheel four notches down the list and deletes the track at
// the top of the view. The list read again stays where the user had scrolled it, every row in view drawn.
// The user then goes to My system and opens the tracks again: the list shows its first rows as it did on
// the first visit. Told by the pictures of the screen: the page log says only which rows were made, not
// that they are drawn where the list shows them. The user then leaves by File › Exit.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QVector>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

constexpr int kTracks = 61;
// A row of the list, and how many of its pixels carry what it shows (its name, its date and its two
// buttons draw thousands): fewer, and the row is blank.
constexpr int kRowHeight = 35;
constexpr int kDrawnRowPixels = 500;
// The rows the list shows whole.
constexpr int kWholeRows = 10;
// The list's rows, 597 pixels wide within its frame; its scroll bar, right of them, changes with the
// list's length.
constexpr int kRowsWidth = 600;

const QRect kTrackList(places::trackListTopLeft, places::trackListBottomRight);

// The pixels of the area that stand out from its most common colour (its background).
int pixelsOnBackground(const QImage& area) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y)];
    }
    QRgb background = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > counts.value(background))
            background = count.key();
    }
    const auto distance = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    };
    int standing = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            standing += distance(area.pixel(x, y), background) > 96 ? 1 : 0;
    }
    return standing;
}

// The rows shown whole in a picture of the list that are drawn.
int drawnRows(const QImage& list) {
    int drawn = 0;
    for (int row = 0; row < kWholeRows; ++row)
        drawn +=
            pixelsOnBackground(list.copy(0, row * kRowHeight, list.width(), kRowHeight)) >= kDrawnRowPixels;
    return drawn;
}

// The rows of a picture of the list, without its scroll bar.
QImage rowsOf(const QImage& list) {
    return list.copy(0, 0, kRowsWidth, list.height());
}

QString trackName(int track) {
    return QStringLiteral("tour-%1.kml").arg(track, 2, 10, QLatin1Char('0'));
}

class LongListRevisitJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(
            setDeviceSoftwareVersion(world.path(QStringLiteral("device/internal")), QStringLiteral("7.6.0")));
        // The device's own drive.kml and 60 more: more than the list shows at once, many times over.
        ASSERT_TRUE(QFile::exists(tracks() + QStringLiteral("drive.kml")));
        for (int track = 1; track < kTracks; ++track)
            writeDriveFile(tracks() + trackName(track), "<kml>tour</kml>\n");
    }

    QString tracks() const { return world.path(QStringLiteral("device/internal/ZORIVAN/Tracks/")); }
    // The number of the one track the device no longer holds; 0 when it holds them all, or lost more.
    int deletedTrack() const {
        QVector<int> gone;
        for (int track = 1; track < kTracks; ++track) {
            if (!QFile::exists(tracks() + trackName(track)))
                gone << track;
        }
        return gone.size() == 1 ? gone.first() : 0;
    }

    // The list as the screen shows it now; its picture is kept as <journey>-<name>.png for a person to see.
    QImage listPicture(const QString& name) { return QImage(picture(name)).copy(kTrackList); }

    // Turns the mouse wheel over the list, a notch at a time (button 5 is a notch down).
    void turnWheelDown(int notches) {
        const QPoint middle = kTrackList.center();
        bool turned = false;
        program->xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), program->mainWindowId(),
                          QString::number(middle.x()), QString::number(middle.y()), QStringLiteral("click"),
                          QStringLiteral("--repeat"), QString::number(notches), QStringLiteral("--delay"),
                          QStringLiteral("40"), QStringLiteral("5")},
                         &turned);
        ASSERT_TRUE(turned);
    }
};

TEST_F(LongListRevisitJourney, TheTracksListReadAgainKeepsItsPlaceAndVisitedAgainShowsItsFirstRows) {
    start();
    reach("ZorivanLorix::WelcomeView");

    // The first visit: the list as it shows unscrolled, once its first row is drawn and the picture holds
    // still (a picture taken while the window is being drawn is no picture of the list).
    chooseFromFileMenu(places::tracksItem, "ZorivanLorix::KmlManagerView");
    reach("drive.kml");
    QImage first;
    ASSERT_TRUE(pollUntil(
        [&] {
            const QImage before = first;
            first = listPicture(QStringLiteral("first-visit"));
            return first == before &&
                   pixelsOnBackground(first.copy(0, 0, first.width(), kRowHeight)) >= kDrawnRowPixels;
        },
        kJourneyPatienceMs))
        << "the first visit never drew its first row";

    // Four notches of the wheel move the list on.
    markAction();
    turnWheelDown(4);
    QImage scrolled;
    ASSERT_TRUE(pollUntil(
        [&] {
            scrolled = listPicture(QStringLiteral("scrolled"));
            return scrolled != first;
        },
        kJourneyPatienceMs))
        << "the wheel did not scroll the list";

    // The track at the top of the view deleted: the list read again under the wait view stays where the
    // user had scrolled it (not at its first rows), every row in view drawn once the picture holds still,
    // and the rows of its top are not made.
    markAction();
    ASSERT_TRUE(click(places::firstTrackDelete));
    reach("ZorivanLorix::DeleteBackupView");
    const qsizetype beforeDeletion = program->log().size();
    markAction();
    ASSERT_TRUE(click(places::questionOk));
    ASSERT_TRUE(
        pollUntil([&] { return program->log().indexOf("GET_KML_FILES finish.", beforeDeletion) >= 0; },
                  kJourneyPatienceMs))
        << "the tracks were not read again";
    const int deleted = deletedTrack();
    ASSERT_GT(deleted, kWholeRows) << "not one track of the scrolled view deleted";
    QImage readAgain;
    const bool drawn = pollUntil(
        [&] {
            const QImage before = readAgain;
            readAgain = listPicture(QStringLiteral("read-again"));
            return readAgain == before && drawnRows(readAgain) == kWholeRows;
        },
        kJourneyPatienceMs);
    EXPECT_TRUE(drawn) << "the list read again draws " << drawnRows(readAgain) << " of its " << kWholeRows
                       << " rows in view";
    EXPECT_TRUE(rowsOf(readAgain) != rowsOf(first)) << "the list read again went back to its first rows";
    const QByteArray sinceDeletion = program->log().mid(beforeDeletion);
    EXPECT_TRUE(sinceDeletion.contains(trackName(deleted + 1).toLatin1() + " shown"))
        << "the track after the deleted one is not shown in its place";
    EXPECT_FALSE(sinceDeletion.contains("drive.kml shown")) << "the rows of the list's top were made";

    // Another page, then the tracks again: the list is read anew and shows from its top.
    clickUntilShown(places::mySystemMenu, "ZorivanLorix::MySystemView", QStringLiteral("my-system"));
    const qsizetype beforeRevisit = program->log().size();
    chooseFromFileMenu(places::tracksItem, "ZorivanLorix::KmlManagerView");
    ASSERT_TRUE(pollUntil([&] { return program->log().indexOf("GET_KML_FILES finish.", beforeRevisit) >= 0; },
                          kJourneyPatienceMs))
        << "the tracks were not read again";
    QImage again;
    const bool asFirst = pollUntil(
        [&] {
            again = listPicture(QStringLiteral("second-visit"));
            return rowsOf(again) == rowsOf(first);
        },
        kJourneyPatienceMs);
    EXPECT_TRUE(asFirst) << "the second visit draws " << pixelsOnBackground(again) << " pixels on the list's "
                         << "background where the first drew " << pixelsOnBackground(first)
                         << "; its first row "
                         << pixelsOnBackground(again.copy(0, 0, again.width(), kRowHeight));

    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix
