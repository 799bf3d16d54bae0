// Device files through the platform layer: which drive texts resolve, that an empty letter never names
// the PC's root, and the volume serial the back end reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "gui/core/DevicePath.h"
#include "gui/core/VolumeSerialNumber.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

TEST(DevicePathTest, OnlyAMountedDriveLetterResolves) {
    SettingsTestTree tree;
    SimulatedDrives drives(tree);
    struct Row {
        QString letter;
        QString expected; // relative to the simulation's folder; empty: does not resolve
    };
    const Row rows[] = {
        {"E:", "E/lorix-action.xml"},
        {"e:", "E/lorix-action.xml"},
        {"F:\\", "F/lorix-action.xml"},
        {"", ""},
        {"Q:", ""},
        {"E", ""},
        {"/", ""},
        {"\\", ""},
        {"..", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.letter.toStdString());
        const QString path = deviceRootFilePath(row.letter, QStringLiteral("lorix-action.xml"));
        EXPECT_EQ(path.toStdString(),
                  (row.expected.isEmpty() ? QString() : drives.root() + "/" + row.expected).toStdString());
    }
    EXPECT_TRUE(deviceFolderExists(QStringLiteral("E:")));
    EXPECT_TRUE(deviceFolderExists(QStringLiteral("F:\\")));
    EXPECT_FALSE(deviceFolderExists(QString()));
    EXPECT_FALSE(deviceFolderExists(QStringLiteral("Q:")));
    // A drive whose folder went away is unplugged: it never resolves and is not made again.
    QDir(drives.card()).removeRecursively();
    EXPECT_FALSE(deviceFolderExists(QStringLiteral("F:")));
    EXPECT_TRUE(deviceRootFilePath(QStringLiteral("F:"), QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(QDir(drives.card()).exists());
}

TEST(DevicePathTest, AnEmptyLetterNamesNoFileInTheCurrentFolder) {
    SettingsTestTree tree;
    SimulatedDrives drives(tree);
    tree.write(QStringLiteral("cwd/lorix-action.xml"), "<lorixAction/>");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(tree.path(QStringLiteral("cwd")));
    EXPECT_TRUE(deviceRootFilePath(QString(), QStringLiteral("lorix-action.xml")).isEmpty());
    EXPECT_TRUE(deviceFilePath(QStringLiteral("lorix-action.xml")).isEmpty());
    QDir::setCurrent(previous);
}

TEST(VolumeSerialNumberTest, TheSimulatedSerialOrZero) {
    SettingsTestTree tree;
    SimulatedDrives drives(tree, QStringLiteral(" <drive letter=\"G\" root=\"%1/G\" media=\"false\"/>\n"));
    struct Row {
        QString root;
        quint32 serial;
    };
    const Row rows[] = {
        {"E:", 0x1A2B3C4Du},
        {"E:\\", 0x1A2B3C4Du},
        {"e:/", 0x1A2B3C4Du},
        {"F:", 0x00C0FFEEu},
        {"G:", 0u},
        {"Q:", 0u},
        {"", 0u},
        {"E:\\Maps", 0u},
        {"/tmp", 0u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root.toStdString());
        EXPECT_EQ(guiVolumeSerialNumber(row.root), row.serial);
    }
}

} // namespace
} // namespace ZorivanLorix
