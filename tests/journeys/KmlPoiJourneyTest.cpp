// Tracks and POI files on a device that records tracks and runs software 7.6.0: the user opens File ›
// Recorded tracks, copies a .kml file from the PC to the device, copies the device's own track to a folder
// on the PC and deletes it; then opens File › POI-Manager, copies a POI file with its icon to the device
// and deletes it again, and copies one whose icon is a photo of 2.3 MB, which the device then holds
// reduced to its icon size. Files and folders are chosen in the program's file dialog by typing their path.
// Every step is checked on the device's files, the PC's files and the page log. The user then leaves by
// File › Exit.
#include <QColor>
#include <QImage>
#include <QSize>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {


// A small picture of the POI file's own (8 × 5 pixels, under the device's 40 × 25): the device gets it as
// it is.
const char* const kPoiIcon =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAFCAIAAAD38zoCAAAAEUlEQVR4nGO4YGCAFTHQQQIAsuIvgTPNeEwAAAAASUVORK5CYII=";

class KmlPoiJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(setDeviceSoftwareVersion(world.path(QStringLiteral("device/internal")), QStringLiteral("7.6.0")));
        // The device records tracks: its Tracks folder is what makes it say so.
        ASSERT_TRUE(QFile::exists(world.path(QStringLiteral("device/internal/ZORIVAN/Tracks/drive.kml"))));
        writeDriveFile(pc(QStringLiteral("evening.kml")), "<kml>evening</kml>\n");
        writeDriveFile(pc(QStringLiteral("Fuel.csv")), "10.5;53.5;Fuel north\n10.6;53.6;Fuel south\n");
        writeDriveFile(pc(QStringLiteral("Fuel.png")), QByteArray::fromBase64(kPoiIcon));
        writeDriveFile(pc(QStringLiteral("Photo.csv")), "10.7;53.7;Viewpoint\n");
        // A picture larger than any icon, as a user has it: 1024 x 768 pixels, 2,359,350 bytes as a BMP.
        QImage photo(1024, 768, QImage::Format_RGB888);
        photo.fill(QColor(30, 110, 60));
        ASSERT_TRUE(photo.save(pc(QStringLiteral("Photo.bmp"))));
        QDir().mkpath(pc(QStringLiteral("export")));
    }

    QString pc(const QString& relative) const { return world.path(QStringLiteral("pc/") + relative); }
    // Where the device holds the file (internal memory or card); empty while it holds none.
    QString onDevice(const QString& relative) const {
        for (const char* drive : {"device/internal/", "device/card/"}) {
            const QString path = world.path(QString::fromLatin1(drive) + relative);
            if (QFile::exists(path))
                return path;
        }
        return QString();
    }

    // Waits until the back end has listed the device's files again since that point of the log.
    void waitForListing(const QByteArray& operation, qsizetype since) {
        ASSERT_TRUE(pollUntil([&] { return program->log().indexOf(operation + " finish.", since) >= 0; },
                              kJourneyPatienceMs))
            << "no new list " << operation.constData();
    }
};

TEST_F(KmlPoiJourney, ATrackInOutAndDeletedThenAPoiFileWithItsIconInAndDeleted) {
    start();
    reach("ZorivanLorix::WelcomeView");

    // Tracks: the device's own and the one copied from the PC.
    chooseFromFileMenu(places::tracksItem, "ZorivanLorix::KmlManagerView");
    markAction();
    ASSERT_TRUE(click(places::copyTrackToDevice));
    typeIntoFileDialog(QStringLiteral("^Open$"), pc(QStringLiteral("evening.kml")));
    // The list is read again under the wait view: its rows show anew.
    reach("evening.kml");
    ASSERT_FALSE(onDevice(QStringLiteral("ZORIVAN/Tracks/evening.kml")).isEmpty());
    EXPECT_EQ(world.read(onDevice(QStringLiteral("ZORIVAN/Tracks/evening.kml"))), world.read(pc(QStringLiteral("evening.kml"))));
    picture(QStringLiteral("kml"));

    // The device's track (the first row, the list is sorted by name) to a folder on the PC.
    markAction();
    ASSERT_TRUE(click(places::firstTrackToPc));
    typeIntoFileDialog(QStringLiteral("drive\\.kml"), pc(QStringLiteral("export")));
    reach("ZorivanLorix::GeneralConfirmationView");
    picture(QStringLiteral("kml-copied"));
    EXPECT_EQ(world.read(pc(QStringLiteral("export/drive.kml"))),
              world.read(world.path(QStringLiteral("device/internal/ZORIVAN/Tracks/drive.kml"))));
    EXPECT_FALSE(world.read(pc(QStringLiteral("export/drive.kml"))).isEmpty());
    // The message closes over the list, which stays as it was.
    ASSERT_TRUE(click(places::messageOk));

    // Deleted after the question; the list read again holds the other track alone.
    markAction();
    ASSERT_TRUE(click(places::firstTrackDelete));
    reach("ZorivanLorix::DeleteBackupView");
    picture(QStringLiteral("kml-delete-question"));
    const qsizetype beforeDeletion = program->log().size();
    markAction();
    ASSERT_TRUE(click(places::questionOk));
    reach("evening.kml");
    EXPECT_FALSE(program->log().mid(beforeDeletion).contains("drive.kml shown"));
    EXPECT_TRUE(onDevice(QStringLiteral("ZORIVAN/Tracks/drive.kml")).isEmpty());
    EXPECT_FALSE(onDevice(QStringLiteral("ZORIVAN/Tracks/evening.kml")).isEmpty());

    // POI files: one with its icon from the PC, then deleted.
    chooseFromFileMenu(places::poiItem, "ZorivanLorix::CsvMainView");
    markAction();
    ASSERT_TRUE(click(places::addPoiFile));
    typeIntoFileDialog(QStringLiteral("^Open$"), pc(QStringLiteral("Fuel.csv")));
    reach("Fuel");
    EXPECT_EQ(world.read(onDevice(QStringLiteral("ZORIVAN/MyPOIs/Fuel.csv"))), world.read(pc(QStringLiteral("Fuel.csv"))));
    EXPECT_EQ(world.read(onDevice(QStringLiteral("ZORIVAN/MyPOIs/Fuel.png"))), world.read(pc(QStringLiteral("Fuel.png"))));
    // The icon came with the file: the program did not ask for one.
    EXPECT_FALSE(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::CsvIconChangeView")));
    picture(QStringLiteral("poi"));

    markAction();
    ASSERT_TRUE(click(places::firstPoiDelete));
    reach("ZorivanLorix::DeleteBackupView");
    picture(QStringLiteral("poi-delete-question"));
    const qsizetype beforePoiDeletion = program->log().size();
    markAction();
    ASSERT_TRUE(click(places::questionOk));
    waitForListing("GET_FILES", beforePoiDeletion);
    EXPECT_FALSE(program->log().mid(beforePoiDeletion).contains("Fuel shown"));
    EXPECT_TRUE(onDevice(QStringLiteral("ZORIVAN/MyPOIs/Fuel.csv")).isEmpty());
    EXPECT_TRUE(onDevice(QStringLiteral("ZORIVAN/MyPOIs/Fuel.png")).isEmpty());

    // A POI file whose icon is a photo: the list's reader reduces it on the device, and its row shows it.
    markAction();
    ASSERT_TRUE(click(places::addPoiFile));
    typeIntoFileDialog(QStringLiteral("^Open$"), pc(QStringLiteral("Photo.csv")));
    reach("Photo");
    ASSERT_TRUE(pollUntil(
        [&] { return QImage(onDevice(QStringLiteral("ZORIVAN/MyPOIs/Photo.bmp"))).size() == QSize(40, 25); },
        kJourneyPatienceMs))
        << "the photo was not reduced on the device";
    picture(QStringLiteral("poi-photo-icon"));

    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix
