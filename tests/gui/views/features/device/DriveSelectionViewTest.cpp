// The drive choice: what each row shows and which server questions it costs, choosing a row, and a
// picture of the page as the user sees it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "gui/core/FeatureFlags.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/device/DriveSelectionView.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// An account server that knows display names by device type and switches several storages off for
// the types it is told; it records what it was asked and how often an answer was read.
class DeviceTypeServer : public QueryManagerDouble {
public:
    QMap<QString, QVector<DeviceInfoEntry>> names;
    QStringList singleStorageTypes;
    QStringList asked;
    int namesRead = 0;

    bool getDeviceInformation(const QString& clientType) override {
        asked << QStringLiteral("names ") + clientType;
        m_lastType = clientType;
        return QueryManagerDouble::getDeviceInformation(clientType);
    }
    bool getClientInfo(const QString& clientType, const QString& clientVersion) override {
        asked << QStringLiteral("client info ") + clientType + QLatin1Char(' ') + clientVersion;
        const bool sent = QueryManagerDouble::getClientInfo(clientType, clientVersion);
        if (sent) // the answer's reader sets the flags for the type
            FeatureFlags::set(singleStorageTypes.contains(clientType), false, false, false);
        return sent;
    }
    void getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) override {
        ++namesRead;
        result.entries = names.value(m_lastType);
    }

private:
    QString m_lastType;
};

// Counts the server waits: every start must be ended.
class WaitCounter : public IStatusProgress {
public:
    int started = 0;
    int open = 0;
    WaitCounter() { registerInstance(this); }
    ~WaitCounter() override { registerInstance(nullptr); }
    void startNetworkOperation() override {
        ++started;
        ++open;
    }
    void runNetworkOperationFinish() override { --open; }
};

DeviceInfoEntry nameEntry(const char* type, const char* name) {
    DeviceInfoEntry entry;
    entry.infoType = QString::fromLatin1(type);
    entry.displayName = QString::fromLatin1(name);
    return entry;
}

const qint64 kMB = 1048576;

GETINFORESPONSEFORDRIVE_T device(const char* letter, const char* name, qint64 totalMB) {
    GETINFORESPONSEFORDRIVE_T record;
    record.driveLetter = QString::fromLatin1(letter);
    record.name = QString::fromLatin1(name);
    record.totalSpace = QString::number(totalMB * kMB + 12345); // the remainder is dropped
    return record;
}

GETINFORESPONSEFORDRIVE_T knownDevice(const char* letter, const char* brand, const char* platform) {
    GETINFORESPONSEFORDRIVE_T record = device(letter, "Removable disk", 3900);
    record.software.brand = QString::fromLatin1(brand);
    record.software.platform = QString::fromLatin1(platform);
    record.software.version = QStringLiteral("7.6.0");
    return record;
}

// A device on internal memory (3900 MB, the software) and a card (15000 MB more).
GETINFORESPONSEFORDRIVE_T deviceWithCard(const char* letter, const char* brand, const char* platform) {
    GETINFORESPONSEFORDRIVE_T record = knownDevice(letter, brand, platform);
    record.secondDriveLetter = QStringLiteral("F:");
    record.totalSpace = QString::number(18900 * kMB);
    record.softwareStorageTotal = QString::number(3900 * kMB);
    DiskRecord internal;
    internal.type = QStringLiteral("storage_for_software");
    internal.driveLetter = record.driveLetter;
    DiskRecord card;
    card.type = QStringLiteral("storage_for_content");
    card.driveLetter = QStringLiteral("F:");
    record.disks = {internal, card};
    return record;
}

boost::shared_ptr<DriveSelectionModel> driveModelOf(const QList<GETINFORESPONSEFORDRIVE_T>& devices) {
    boost::shared_ptr<DriveSelectionModel> model(new DriveSelectionModel);
    model->devices = devices;
    return model;
}

DriveSelectionComponentView* driveRowAt(DriveSelectionView& view, int position) {
    return rowOf<DriveSelectionComponentView>(view, "listWidget", position);
}

class DriveSelectionViewTest : public ::testing::Test {
protected:
    void SetUp() override { FeatureFlags::set(false, false, false, false); }
    void TearDown() override { FeatureFlags::set(false, false, false, false); }
    DeviceTypeServer server;
    WaitCounter waits;
};

TEST_F(DriveSelectionViewTest, EachRowShowsLetterNameAndSizeAskingOnlyWhatItsDeviceNeeds) {
    server.names[QStringLiteral("ZV_P1")] = {nameEntry("GENERAL_DEVICE_NAME", "Cruiser"),
                                             nameEntry("MYSYSTEM_DEVICE_NAME", "not for rows")};
    server.singleStorageTypes << QStringLiteral("ZV_P3");
    GETINFORESPONSEFORDRIVE_T noLetter = device("", "", 0);
    DiskRecord first;
    first.driveLetter = QStringLiteral("H:");
    first.name = QStringLiteral("Card reader");
    first.total = QString::number(512 * kMB);
    noLetter.disks = {first, DiskRecord()};
    GETINFORESPONSEFORDRIVE_T unnamedDisk = noLetter;
    unnamedDisk.disks[0].name.clear();
    GETINFORESPONSEFORDRIVE_T platformOnly = device("K:", "Removable disk", 100);
    platformOnly.software.platform = QStringLiteral("P9"); // a type without brand is never asked about

    const struct {
        GETINFORESPONSEFORDRIVE_T device;
        const char *letter, *name, *size;
        QStringList asked;
    } rows[] = {
        {device("E:", "Removable disk", 2048), "E:", "Removable disk", "1719||2048 MB", {}},
        {device("G:", "", 10), "G:", "G:", "1719||10 MB", {}},
        {noLetter, "H:", "Card reader", "1719||512 MB", {}},
        {unnamedDisk, "H:", "H:", "1719||512 MB", {}},
        {platformOnly, "K:", " P9", "1719||100 MB", {}},
        {knownDevice("I:", "ZV", "P1"), "I:", "Cruiser P1", "1719||3900 MB", {"names ZV_P1"}},
        {knownDevice("J:", "ZV", "P2"), "J:", "ZV P2", "1719||3900 MB", {"names ZV_P2"}},
        // With a card the type's flags are asked first; only a type with several storages off shrinks.
        {deviceWithCard("L:", "ZV", "P3"),
         "L:",
         "ZV P3",
         "1719||3900 MB",
         {"client info ZV_P3 7.6.0", "names ZV_P3"}},
        {deviceWithCard("M:", "ZV", "P4"),
         "M:",
         "ZV P4",
         "1719||18900 MB",
         {"client info ZV_P4 7.6.0", "names ZV_P4"}},
    };
    for (const auto& row : rows) {
        server.asked.clear();
        DriveSelectionView view;
        const boost::shared_ptr<DriveSelectionModel> model = driveModelOf({row.device});
        view.setModel(model);
        DriveSelectionComponentView* shown = driveRowAt(view, 0);
        ASSERT_NE(shown, nullptr) << row.name;
        EXPECT_EQ(shown->driveLetter(), row.letter);
        EXPECT_EQ(labelText(*shown, "driveLabel"), row.letter);
        EXPECT_EQ(labelText(*shown, "nameLabel"), row.name);
        EXPECT_EQ(shown->accessibleName(), row.name);
        EXPECT_EQ(labelText(*shown, "sizeLabel"), row.size) << row.name;
        EXPECT_EQ(server.asked, row.asked) << row.name;
        // The rows are made from copies: the controller's records keep what GET_INFO said.
        EXPECT_EQ(model->devices.at(0).secondDriveLetter, row.device.secondDriveLetter);
        EXPECT_EQ(model->devices.at(0).totalSpace, row.device.totalSpace);
        EXPECT_TRUE(model->devices.at(0).generalDeviceName.isEmpty());
        EXPECT_EQ(waits.open, 0) << row.name;
    }
}

TEST_F(DriveSelectionViewTest, ARefusedQueryReadsNoAnswerAndEndsEveryWait) {
    server.names[QStringLiteral("ZV_P1")] = {nameEntry("GENERAL_DEVICE_NAME", "Cruiser")};
    server.refuse = true;
    DriveSelectionView view;
    view.setModel(driveModelOf({knownDevice("E:", "ZV", "P1"), deviceWithCard("F:", "ZV", "P1")}));
    EXPECT_EQ(server.namesRead, 0);
    EXPECT_EQ(labelText(*driveRowAt(view, 0), "nameLabel"), "ZV P1");
    EXPECT_EQ(labelText(*driveRowAt(view, 1), "sizeLabel"), "1719||18900 MB"); // flags unchanged: full size
    EXPECT_GT(waits.started, 0);
    EXPECT_EQ(waits.open, 0);
}

TEST_F(DriveSelectionViewTest, NextWaitsForAChoiceAndOnlyTheChosenRowStaysChecked) {
    DriveSelectionView view;
    const boost::shared_ptr<DriveSelectionModel> model =
        driveModelOf({device("E:", "One", 10), device("F:", "Two", 20), device("G:", "Three", 30)});
    model->selectedIndex = -1;
    view.setModel(model);
    QPushButton* next = child<QPushButton>(view, "nextButton");
    const int result = runModal(view, [&] {
        EXPECT_FALSE(next->isEnabled());
        // A press on the row's name chooses the row.
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 1), "nameLabel"), Qt::LeftButton);
        EXPECT_TRUE(next->isEnabled());
        EXPECT_EQ(model->selectedIndex, 1);
        QCheckBox* secondBox = child<QCheckBox>(*driveRowAt(view, 1), "checkBox");
        EXPECT_TRUE(secondBox->isChecked());
        // Clicking the chosen box keeps it chosen; choosing another row unchecks it.
        QTest::mouseClick(secondBox, Qt::LeftButton);
        EXPECT_TRUE(secondBox->isChecked());
        QTest::mouseClick(child<QCheckBox>(*driveRowAt(view, 2), "checkBox"), Qt::LeftButton);
        EXPECT_FALSE(secondBox->isChecked());
        EXPECT_TRUE(driveRowAt(view, 2)->isChecked());
        EXPECT_FALSE(driveRowAt(view, 0)->isChecked());
        EXPECT_EQ(model->selectedIndex, 2);
        next->click();
    });
    EXPECT_EQ(result, ViewResultNext);
    EXPECT_EQ(boost::static_pointer_cast<DriveSelectionModel>(view.getModel())->selectedIndex, 2);
    EXPECT_FALSE(next->isEnabled()); // until the next choice

    // A new model: no row checked, Next off, the model's index as the controller gave it.
    const boost::shared_ptr<DriveSelectionModel> again =
        driveModelOf({device("E:", "One", 10), device("F:", "Two", 20)});
    again->selectedIndex = 0;
    view.setModel(again);
    const int cancelled = runModal(view, [&] {
        EXPECT_FALSE(next->isEnabled());
        EXPECT_FALSE(driveRowAt(view, 0)->isChecked());
        EXPECT_FALSE(driveRowAt(view, 1)->isChecked());
        child<QPushButton>(view, "cancelButton")->click();
    });
    EXPECT_EQ(cancelled, ViewResultCancel);
    EXPECT_EQ(again->selectedIndex, 0);
}

TEST_F(DriveSelectionViewTest, TwoRowsOfOneLetterStayCheckedTogetherAndTheLaterOneCounts) {
    DriveSelectionView view;
    const boost::shared_ptr<DriveSelectionModel> model =
        driveModelOf({device("E:", "One", 10), device("F:", "Two", 20), device("E:", "Again", 30)});
    view.setModel(model);
    runModal(view, [&] {
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 2), "sizeLabel"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 0), "sizeLabel"), Qt::LeftButton);
    });
    EXPECT_TRUE(driveRowAt(view, 0)->isChecked());
    EXPECT_FALSE(driveRowAt(view, 1)->isChecked());
    EXPECT_TRUE(driveRowAt(view, 2)->isChecked());
    EXPECT_EQ(model->selectedIndex, 2);
}

// The page as the user sees it: a device with its server name and one with a card on a type whose
// card is switched off, the first chosen.
TEST_F(DriveSelectionViewTest, Screenshot) {
    const EnglishLook look;
    server.names[QStringLiteral("ZORIVAN_Cruiser 5")] = {
        nameEntry("GENERAL_DEVICE_NAME", "ZORIVAN Navigator")};
    server.singleStorageTypes << QStringLiteral("ZORIVAN_Tour 7");
    DriveSelectionView view;
    view.setModel(driveModelOf({knownDevice("E:", "ZORIVAN", "Cruiser 5"),
                           deviceWithCard("G:", "ZORIVAN", "Tour 7"), device("H:", "Removable disk", 7600)}));
    runModal(view, [&] {
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 0), "nameLabel"), Qt::LeftButton);
        EXPECT_EQ(child<QLabel>(view, "driveHeader")->text(), "Select disk drive");
        EXPECT_EQ(labelText(*driveRowAt(view, 1), "sizeLabel"), "3900 MB");
        EnglishLook::save(view, QStringLiteral("drive-selection"));
    });
}

} // namespace
} // namespace ZorivanLorix
