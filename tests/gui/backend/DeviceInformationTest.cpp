// The device model: size texts, the summary, the restriction to the software storage, the client media,
// registration matching and the shared device records.
#include <gtest/gtest.h>

#include "gui/backend/DeviceInformation.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IsolatedText.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

// Builds a record with just a name and a drive letter; sizes, ids and volumes stay at their
// defaults until a test fills them. The tests keep the returned pointer after handing it to the
// model and read the model's changes through it, so it must go on naming the same object, not a
// copy.
DeviceRecordPtr device(const QString& name, const QString& letter) {
    DeviceRecordPtr record(new GETINFORESPONSEFORDRIVE_T);
    record->name = name;
    record->driveLetter = letter;
    return record;
}

// A device on internal memory (software) and card (content), as GET_INFO gives it.
DeviceRecordPtr twoVolumeDevice() {
    // The totals cover both volumes: of 12000000000 bytes the software storage has 8000000000,
    // which leaves 4000000000 for the card, and of 6000000000 free bytes it has 5000000000. The
    // combined and the software figures differ on purpose, so a test can tell which pair a record
    // shows after the restriction.
    DeviceRecordPtr record = device(QStringLiteral("NAVI"), QStringLiteral("E:"));
    record->secondDriveLetter = QStringLiteral("F:");
    record->totalSpace = QStringLiteral("12000000000");
    record->freeSpace = QStringLiteral("6000000000");
    record->softwareStorageTotal = QStringLiteral("8000000000");
    record->softwareStorageFree = QStringLiteral("5000000000");
    DiskRecord internal;
    internal.type = QStringLiteral("storage_for_software");
    DiskRecord card;
    card.type = QStringLiteral("storage_for_content");
    record->disks = {internal, card};
    DeviceMapRecord onInternal;
    onInternal.name = QStringLiteral("City");
    onInternal.storageForSoftware = true;
    DeviceMapRecord onCard;
    onCard.name = QStringLiteral("Alps");
    // The card's map, whose software flag stays at its default, comes first, so a restriction that
    // simply kept the first map would leave "Alps" and be noticed.
    record->software.maps = {onCard, onInternal};
    return record;
}

// All four arguments are strings, so the compiler does not notice swapped ids: the device id comes
// before the hardware id.
RegistrationRecord registration(const QString& id, const QString& name, const QString& deviceUID,
                                const QString& hardwareID) {
    RegistrationRecord record;
    record.id = id;
    record.name = name;
    record.deviceUID = deviceUID;
    record.hardwareID = hardwareID;
    return record;
}

MediaRecord media(const QString& type, const QString& url, const QString& locale = QString()) {
    MediaRecord record;
    record.mediaType = type;
    record.url = url;
    record.locale = locale;
    return record;
}

class DeviceInformationTest : public ::testing::Test {
protected:
    // The flags are static and outlive the fixture. Without the release, the flag that one test
    // sets to restrict devices on selection would still hold in the next test.
    void TearDown() override { FeatureFlags::release(); }
    // The log and the manager double are declared before the model, so they exist before it is
    // built and are destroyed after it.
    RecordingLogScope log;
    ManagerDouble manager;
    DeviceInformation information;
};

TEST_F(DeviceInformationTest, SizeTextsAtTheirLimits) {
    struct Row {
        QString bytes;
        QString formatted;
        QString megabytes;
    };
    // Megabytes are cut off and gigabytes rounded up. 1572864 bytes are 1.5 MB and give 1, while
    // 1025 MB is just over 1 GB and already gives 2 GB. 8000000000 bytes are about 7.45 GB, shown
    // as 8, and 7629.39 MB, shown as 7629. The unit changes at exactly 1073741824 bytes, and with
    // it the text number, from 1405 to 1404. Text that is not a number counts as 0.
    const Row rows[] = {
        {"0", "1405||0 MB", "0"},
        {"1048575", "1405||0 MB", "0"},
        {"1572864", "1405||1 MB", "1"},
        {"1073741823", "1405||1023 MB", "1023"},
        {"1073741824", "1404||1 GB", "1024"},
        {QString::number(1025LL * 1048576), "1404||2 GB", "1025"},
        {"1610612736", "1404||2 GB", "1536"},
        {"8000000000", "1404||8 GB", "7629"},
        {"no number", "1405||0 MB", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.toStdString());
        EXPECT_EQ(information.formatSize(row.bytes), row.formatted);
        EXPECT_EQ(formatMegabytes(row.bytes), row.megabytes);
    }
    // The difference is signed and not held at zero: 10 - 25 gives -15.
    EXPECT_EQ(information.subtractSizes(QStringLiteral("10"), QStringLiteral("25")), "-15");
}

TEST_F(DeviceInformationTest, TheSummaryNamesTheDeviceOrItsRegistration) {
    DeviceRecordPtr alpha = device(QStringLiteral("Alpha"), QStringLiteral("E:"));
    alpha->totalSpace = QStringLiteral("4294967296");
    alpha->freeSpace = QStringLiteral("1073741824");
    alpha->pictureUrl = QStringLiteral("http://127.0.0.1/alpha.png");
    information.setDevices({alpha});
    information.selectDevice(0);
    DeviceSummary summary = information.getDeviceSummary();
    // The device's own name and its drive stand apart from each other.
    const QString alphaOnE = isolatedText(QStringLiteral("Alpha")) + QLatin1Char('(') +
                             isolatedText(QStringLiteral("E:")) + QLatin1Char(')');
    EXPECT_EQ(summary.displayName, alphaOnE);
    EXPECT_EQ(summary.pictureUrl, "http://127.0.0.1/alpha.png");
    // The summary stays in megabytes even above 1 GB, unlike formatSize: 4294967296 bytes read
    // 4096 MB, not 4 GB. The used space is derived from the other two, 4096 - 1024 = 3072.
    EXPECT_EQ(summary.totalText, "1405||4096 MB");
    EXPECT_EQ(summary.freeText, "1405||1024 MB");
    EXPECT_EQ(summary.usedText, "1405||3072 MB");

    // The device has no ids, so this registration does not match it. The selected registration's
    // name replaces the device's all the same, and clearing the registrations brings the device's
    // own name back.
    information.setRegistrations({registration("1", "My car", "U", "H")});
    information.selectRegistration(0);
    EXPECT_EQ(information.getDeviceSummary().displayName, "My car");
    information.clearRegistrations();
    EXPECT_EQ(information.getDeviceSummary().displayName, alphaOnE);
}

TEST_F(DeviceInformationTest, TheRestrictionKeepsTheSoftwareStorageInTheSharedRecord) {
    DeviceRecordPtr record = twoVolumeDevice();
    // The same pointer goes into both lists, so one restriction has to show in each of them.
    information.setAllDevices({record});
    information.setDevices({record});
    information.selectDevice(0);
    EXPECT_EQ(information.getCurrentDevice().secondDriveLetter, "F:"); // multi-storage allowed

    information.restrictToSoftwareStorage();
    information.restrictToSoftwareStorage(); // a restricted device stays so
    // The same record is read in three ways: as the current device, from the list of all devices
    // and from the device list.
    for (const GETINFORESPONSEFORDRIVE_T& seen :
         {information.getCurrentDevice(), *information.getAllDevices().at(0),
          information.getDeviceList().at(0)}) {
        EXPECT_TRUE(seen.secondDriveLetter.isEmpty());
        EXPECT_EQ(seen.totalSpace, "8000000000");
        EXPECT_EQ(seen.freeSpace, "5000000000");
        // The size is asserted, not just expected, because the next line indexes the list and must
        // not run on an empty one.
        ASSERT_EQ(seen.disks.size(), 1);
        EXPECT_EQ(seen.disks[0].type, "storage_for_software");
        ASSERT_EQ(seen.software.maps.size(), 1);
        EXPECT_EQ(seen.software.maps[0].name, "City");
    }

    // With the account's flag the selection restricts at once; a one-volume device stays as it is.
    FeatureFlags::set(true, false, false, false);
    // New records are needed here, since the first one has already lost its second volume.
    DeviceRecordPtr second = twoVolumeDevice();
    DeviceRecordPtr single = device(QStringLiteral("Solo"), QStringLiteral("G:"));
    // This device has neither a second drive letter nor a software storage size. A restriction
    // applied to it regardless would replace its total of 100 with an empty text.
    single->totalSpace = QStringLiteral("100");
    information.setDevices({second, single});
    information.selectDevice(0);
    EXPECT_TRUE(second->secondDriveLetter.isEmpty());
    information.selectDevice(1);
    EXPECT_EQ(information.getCurrentDevice().totalSpace, "100");
}

TEST_F(DeviceInformationTest, ASelectionOutsideTheListChangesNothing) {
    information.setDevices({device(QStringLiteral("A"), QStringLiteral("E:"))});
    information.selectDevice(0);
    // The list holds one device, so 0 is the only valid index: -1 lies before it, 1 is the first
    // one past the end and 7 is well beyond.
    for (int index : {-1, 1, 7}) {
        information.selectDevice(index);
        EXPECT_EQ(information.getCurrentDevice().name, "A");
    }
    EXPECT_FALSE(log.entries().isEmpty());
}

TEST_F(DeviceInformationTest, ResetDropsTheListsButNotTheRecordsOthersHold) {
    DeviceRecordPtr record = device(QStringLiteral("A"), QStringLiteral("E:"));
    information.setAllDevices({record});
    information.setDevices({record});
    information.selectDevice(0);
    SoftwareVersionInfo offer;
    offer.clientVersion = QStringLiteral("6.0");
    information.setSoftwareUpdateInfo(offer);
    information.reset();
    EXPECT_TRUE(information.getDevices().isEmpty());
    EXPECT_TRUE(information.getAllDevices().isEmpty());
    EXPECT_TRUE(information.getCurrentDevice().name.isEmpty());
    EXPECT_TRUE(information.getSoftwareUpdateInfo().clientVersion.isEmpty());
    // The reset lets go of its pointers without emptying the records they name, so the test's own
    // pointer still reads "A".
    EXPECT_EQ(record->name, "A");
    // No current device is an empty record of its own, which nothing changes through the lists.
    information.setCurrentDevice(DeviceRecordPtr());
    information.setSoftwareVersion(QStringLiteral("1.0"));
    EXPECT_EQ(information.getCurrentDevice().software.version, "1.0");
}

TEST_F(DeviceInformationTest, ClientMediaSetThePictureTheBannerAndTheManual) {
    information.setDevices({device(QStringLiteral("A"), QStringLiteral("E:"))});
    information.selectDevice(0);
    information.setClientMedia(
        {media("image/icon-small", "http://x/1.png"), media("image/adv-banner", "http://x/b1"),
         media("image/icon-small;v2", "http://x/2.png"), media("manual/pdf", "http://x/fr", "fr"),
         media("manual/pdf", "http://x/en", "en")});
    // A type with a suffix after the semicolon still counts as the small icon, and the later of
    // the two entries wins, so 2.png replaces 1.png.
    EXPECT_EQ(information.getCurrentDevice().pictureUrl, "http://x/2.png");
    EXPECT_EQ(information.getBannerMedia().url, "http://x/b1");
    EXPECT_FALSE(manager.calls.contains(QStringLiteral("saved banner")));
    EXPECT_EQ(information.getManualUrl(QStringLiteral("fr")), "http://x/fr");
    // No manual has the locale "de", so the English one is given instead.
    EXPECT_EQ(information.getManualUrl(QStringLiteral("de")), "http://x/en");

    // Without a banner entry the previous banner stays and the welcome page shows the one it holds.
    information.setClientMedia({media("image/icon-small", "http://x/3.png")});
    EXPECT_EQ(information.getBannerMedia().url, "http://x/b1");
    EXPECT_TRUE(manager.calls.contains(QStringLiteral("saved banner")));
    // Unlike the banner, the manuals are replaced by each new media list. This one has none, so
    // even the English fallback is gone.
    EXPECT_TRUE(information.getManualUrl(QStringLiteral("de")).isEmpty());
}

TEST_F(DeviceInformationTest, RegistrationsMatchByDeviceAndHardwareId) {
    DeviceRecordPtr record = device(QStringLiteral("A"), QStringLiteral("E:"));
    information.setDevices({record});
    information.selectDevice(0);
    // A registration with an empty device id never matches, even a device without one.
    information.setRegistrations({registration("1", "Old", "", "")});
    EXPECT_FALSE(information.isCurrentDeviceRegistered());
    // With no match the list is not narrowed: the one registration comes back although it does not
    // belong to the device.
    EXPECT_EQ(information.getMatchingRegistrations().size(), 1);

    // The ids are set after the device was selected. The model sees them because it works on this
    // same record.
    record->software.deviceUID = QStringLiteral("U");
    record->software.hardwareID = QStringLiteral("H");
    // The first entry shares only the device id and must not match. The second and third match on
    // both ids, and the earlier one, id 2, is expected to win.
    const QVector<RegistrationRecord> list = {registration("1", "Other", "U", "X"),
                                              registration("2", "Car", "U", "H"),
                                              registration("3", "Car too", "U", "H")};
    information.setRegistrations(list);
    EXPECT_TRUE(information.isCurrentDeviceRegistered());
    // The names are checked before getMatchingRegistrations is called, because that call shortens
    // the list they are looked up in. The comparison respects case: "Car" is taken, "car" is free.
    EXPECT_FALSE(information.isRegistrationNameFree(QStringLiteral("Car")));
    EXPECT_TRUE(information.isRegistrationNameFree(QStringLiteral("car")));
    const QList<RegistrationRecord> matching = information.getMatchingRegistrations();
    ASSERT_EQ(matching.size(), 1);
    EXPECT_EQ(matching[0].id, "2");
    // Only the match stays in the list.
    EXPECT_TRUE(information.isRegistrationNameFree(QStringLiteral("Other")));

    // Index 0 now means id 2, as the list was narrowed to the match; before that it was "Other".
    information.selectRegistration(0);
    information.renameCurrentRegistration(QStringLiteral("Van"));
    EXPECT_EQ(information.getCurrentRegistration().name, "Van");
    // The new name is found in the list too, so renaming changes the listed entry and not just a
    // copy of the current one.
    EXPECT_FALSE(information.isRegistrationNameFree(QStringLiteral("Van")));
    // An added registration becomes the current one without being selected.
    information.addRegistration(registration("4", "New", "U", "H"));
    EXPECT_EQ(information.getCurrentRegistration().id, "4");
}

TEST_F(DeviceInformationTest, SoftwareIsUpToDateUnlessAnotherVersionIsOffered) {
    DeviceRecordPtr record = device(QStringLiteral("A"), QStringLiteral("E:"));
    record->software.version = QStringLiteral("5.0");
    information.setDevices({record});
    information.selectDevice(0);
    // With no offer set, version 5.0 counts as up to date.
    EXPECT_TRUE(information.isSoftwareUpToDate());
    SoftwareVersionInfo offer;
    offer.clientVersion = QStringLiteral("6.0");
    information.setSoftwareUpdateInfo(offer);
    EXPECT_FALSE(information.isSoftwareUpToDate());
    // Marking takes over the offered version as the installed one, so 5.0 becomes 6.0 in the
    // shared record and the two no longer differ.
    information.markSoftwareUpToDate();
    EXPECT_TRUE(information.isSoftwareUpToDate());
    EXPECT_EQ(record->software.version, "6.0");
}

TEST(DisplayNamesTest, EachInfoTypeFillsItsNameAndTheLastEntryOfATypeWins) {
    auto entry = [](const char* type, const char* name) {
        DeviceInfoEntry e;
        e.infoType = QString::fromLatin1(type);
        e.displayName = QString::fromLatin1(name);
        return e;
    };
    GETINFORESPONSEFORDRIVE_T record;
    record.drfDeviceName = QStringLiteral("kept"); // no entry of its type: untouched
    // The types are compared exactly. The entry with the other spelling follows the valid backup
    // entry, so accepting it would overwrite "Backup" and fail the test.
    storeDisplayNames(
        record,
        {entry("GENERAL_DEVICE_NAME", "first"), entry("MYSYSTEM_DEVICE_NAME", "My system"),
         entry("REGISTRATION_DEVICE_NAME", "Registration"), entry("BACKUP_REGISTRATION_NAME", "Backup"),
         entry("BACKUP_REGISTRATION_DEVICE_NAME", "other spelling, skipped"),
         entry("general_device_name", "wrong case, skipped"), entry("GENERAL_DEVICE_NAME", "Cruiser")});
    EXPECT_EQ(record.generalDeviceName, "Cruiser");
    EXPECT_EQ(record.drfDeviceName, "kept");
    EXPECT_EQ(record.mySystemDeviceName, "My system");
    EXPECT_EQ(record.registrationDeviceName, "Registration");
    EXPECT_EQ(record.backupRegistrationName, "Backup");
}

} // namespace
} // namespace ZorivanLorix
