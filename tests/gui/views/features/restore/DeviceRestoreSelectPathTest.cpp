// The wizard's drive page: the name, letter and size of each row and the server questions they cost,
// the reduction of a single-storage type to its software storage in the caller's record, choosing a
// row (rows of one letter are one drive), and Next off after every show.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/core/FeatureFlags.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "tests/support/gui/DeviceRecordFactory.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Knows one type's display names and switches several storages off for the types it is told.
class TypeServer : public QueryManagerDouble {
public:
    QStringList singleStorageTypes;
    QStringList asked;
    bool getDeviceInformation(const QString& clientType) override {
        asked << QStringLiteral("names ") + clientType;
        return QueryManagerDouble::getDeviceInformation(clientType);
    }
    bool getClientInfo(const QString& clientType, const QString& clientVersion) override {
        asked << QStringLiteral("client info ") + clientType + QLatin1Char(' ') + clientVersion;
        const bool sent = QueryManagerDouble::getClientInfo(clientType, clientVersion);
        if (sent)
            FeatureFlags::set(singleStorageTypes.contains(clientType), false, false, false);
        return sent;
    }
};

class DeviceRestoreSelectPathTest : public ::testing::Test {
protected:
    void SetUp() override { FeatureFlags::set(false, false, false, false); }
    void TearDown() override { FeatureFlags::release(); }
    DriveSelectionComponentView* row(int position) {
        return rowOf<DriveSelectionComponentView>(view, "listWidget", position);
    }
    QString shown(int position) {
        DriveSelectionComponentView* r = row(position);
        return r ? labelText(*r, "nameLabel") + QLatin1Char('|') + r->driveLetter() : QString();
    }

    TypeServer server;
    DeviceRestoreSelectPath view;
};

TEST_F(DeviceRestoreSelectPathTest, EachRowsNameAndTheQuestionsItCosts) {
    server.deviceInformation.entries = {{QStringLiteral("ZORIVAN_P5"), QStringLiteral("en"),
                                         QStringLiteral("Navigator P5"),
                                         QStringLiteral("GENERAL_DEVICE_NAME")}};
    DeviceRecordPtr byDisk(new GETINFORESPONSEFORDRIVE_T);
    byDisk->disks.append(DiskRecord{QStringLiteral("storage_for_content"), QStringLiteral("H:"), QString(),
                                    QStringLiteral("true"), QStringLiteral("2000000"), QString(), 0});
    DeviceRecordPtr unnamed = deviceRecord(QStringLiteral("G:"));
    unnamed->name.clear();
    view.setDrives({deviceRecord(QStringLiteral("E:")), unnamed, byDisk,
                    deviceRecord(QStringLiteral("F:"), QStringLiteral("ZORIVAN"), QStringLiteral("P5"))});
    // Devices without brand and platform cost no question; a device without a card no client information.
    EXPECT_EQ(server.asked, QStringList{QStringLiteral("names ZORIVAN_P5")});
    EXPECT_EQ(shown(0), QStringLiteral("NAVI|E:"));
    EXPECT_EQ(shown(1), QStringLiteral("G:|G:"));
    EXPECT_EQ(shown(2), QStringLiteral("H:|H:"));
    EXPECT_EQ(shown(3), QStringLiteral("Navigator P5|F:"));
}

TEST_F(DeviceRestoreSelectPathTest, ASingleStorageTypeLosesItsCardInTheCallersRecord) {
    server.singleStorageTypes = {QStringLiteral("ZORIVAN_P5")};
    DeviceRecordPtr device = deviceRecord(QStringLiteral("E:"), QStringLiteral("ZORIVAN"),
                                          QStringLiteral("P5"), QStringLiteral("7.1"), QStringLiteral("F:"));
    device->disks = {DiskRecord{QStringLiteral("storage_for_software"), QStringLiteral("E:"), QString(),
                                QStringLiteral("true"), QStringLiteral("3000000"), QStringLiteral("1000"), 0},
                     DiskRecord{QStringLiteral("storage_for_content"), QStringLiteral("F:"), QString(),
                                QStringLiteral("true"), QStringLiteral("5000000"), QStringLiteral("2000"),
                                0}};
    device->softwareStorageTotal = QStringLiteral("3000000");
    device->softwareStorageFree = QStringLiteral("1000");
    view.setDrives({device});
    EXPECT_EQ(server.asked, (QStringList{QStringLiteral("client info ZORIVAN_P5 7.1"),
                                         QStringLiteral("names ZORIVAN_P5")}));
    EXPECT_TRUE(device->secondDriveLetter.isEmpty());
    ASSERT_EQ(device->disks.size(), 1);
    EXPECT_EQ(device->disks.first().type, QStringLiteral("storage_for_software"));
    EXPECT_EQ(device->totalSpace, QStringLiteral("3000000"));
}

TEST_F(DeviceRestoreSelectPathTest, RowsOfOneLetterAreTickedTogetherAndNextIsOffAfterEveryShow) {
    view.setDrives({deviceRecord(QStringLiteral("E:")), deviceRecord(QStringLiteral("E:")),
                    deviceRecord(QStringLiteral("F:"))});
    view.show();
    QPushButton* next = child<QPushButton>(view, "nextButton");
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(row(0), Qt::LeftButton);
    QTest::mouseClick(row(1), Qt::LeftButton);
    EXPECT_TRUE(row(0)->isChecked());
    EXPECT_TRUE(row(1)->isChecked());
    QTest::mouseClick(row(2), Qt::LeftButton);
    EXPECT_FALSE(row(0)->isChecked());
    EXPECT_TRUE(next->isEnabled());

    QStringList chosen;
    QObject::connect(&view, &DeviceRestoreSelectPath::nextClicked, &view,
                     [&chosen](QString& letter) { chosen << letter; });
    next->click();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("F:")});
    EXPECT_FALSE(next->isEnabled());

    view.show();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(row(2)->isChecked());
    EXPECT_EQ(labelText(view, "label"), QStringLiteral("1620||Step 1 of 5"));
}

TEST_F(DeviceRestoreSelectPathTest, BackHidesThePageWithoutASignalAndCancelOnlySignals) {
    view.setDrives({deviceRecord(QStringLiteral("E:"))});
    view.show();
    QSignalSpy cancelled(&view, &DeviceRestoreSelectPath::cancelClicked);
    int next = 0;
    QObject::connect(&view, &DeviceRestoreSelectPath::nextClicked, &view, [&next](QString&) { ++next; });
    child<QPushButton>(view, "cancelButton")->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(view.isVisible());
    child<QPushButton>(view, "backButton")->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(next, 0);
}

} // namespace
} // namespace ZorivanLorix
