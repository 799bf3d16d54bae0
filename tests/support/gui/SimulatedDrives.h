#pragma once
// A simulated machine for in-process GUI tests: drives E: (internal memory) and F: (card) in folders of a
// settings tree, LORIX_PLATFORM pointing at them for the test's time, the platform layer made to read
// the file again at the start and at the end.

#include <QDir>
#include <QString>

#include <string>

#include "platform/Simulation.h"
#include "tests/support/SimulationFile.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {

// One drive of a simulated machine, as a line of its sim.xml.
inline QString simulatedDriveLine(QChar letter, const QString& root, const QString& label, const QString& serial,
                                  qint64 total, qint64 free) {
    harness::SimDrive drive{QString(letter).toStdString(), root.toStdString(), {}};
    drive.attributes = {{"label", label.toStdString()},
                        {"serial", serial.toStdString()},
                        {"total", std::to_string(total)},
                        {"free", std::to_string(free)}};
    return QString::fromStdString(harness::driveXml(drive));
}

// A navigation device on USB in a simulated machine's device tree: its internal memory and its card on
// the two drive letters. `serial` tells devices apart; `ejectVetoes`: how many eject requests for it are
// vetoed before one succeeds.
inline QString simulatedDeviceNode(const QString& serial, QChar internal, QChar card, int ejectVetoes = 0) {
    return QString::fromStdString(harness::nodeXml(harness::makerDevice(
        serial.toStdString(), QString(internal).toStdString(), QString(card).toStdString(), ejectVetoes)));
}

class SimulatedDrives {
public:
    // `extraDrives`: more <drive .../> lines (roots may use %1 for the tree's folder); `ejectVetoes`: how
    // many eject requests for the device are vetoed before one succeeds.
    explicit SimulatedDrives(SettingsTestTree& tree, const QString& extraDrives = QString(), int ejectVetoes = 0)
        : m_tree(tree) {
        QDir().mkpath(internal());
        QDir().mkpath(card());
        const QString sim =
            QStringLiteral("<platform>\n") +
            simulatedDriveLine(u'E', internal(), QStringLiteral("NAVI"), QStringLiteral("1A2B3C4D"),
                               8000000000, 5000000000) +
            simulatedDriveLine(u'F', card(), QStringLiteral("CARD"), QStringLiteral("00C0FFEE"), 4000000000,
                               1000000000) +
            QString(extraDrives).replace(QStringLiteral("%1"), root()) +
            QString::fromStdString(harness::nodeXml(harness::deviceTree("SN0001", "E", "F", ejectVetoes))) +
            QStringLiteral("</platform>\n");
        tree.write(QStringLiteral("sim/sim.xml"), sim.toUtf8());
        tree.set("LORIX_PLATFORM", tree.path(QStringLiteral("sim/sim.xml")));
        platform::reloadForTests();
    }
    ~SimulatedDrives() {
        m_tree.unset("LORIX_PLATFORM");
        platform::reloadForTests();
    }
    QString root() const { return QDir::cleanPath(m_tree.path(QStringLiteral("sim"))); }
    QString internal() const { return root() + QStringLiteral("/E"); }
    QString card() const { return root() + QStringLiteral("/F"); }

private:
    SettingsTestTree& m_tree;
};

} // namespace ZorivanLorix
