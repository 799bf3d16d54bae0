#pragma once
// A simulated machine for in-process GUI tests: drives E: (internal memory) and F: (card) in folders of a
// settings tree, LORIX_PLATFORM pointing at them for the test's time, the platform layer made to read
// the file again at the start and at the end.

#include <QDir>
#include <QString>

#include "platform/Simulation.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {

class SimulatedDrives {
public:
    // `extraDrives`: more <drive .../> lines (roots may use %1 for the tree's folder); `ejectVetoes`: how
    // many eject requests for the device are vetoed before one succeeds.
    explicit SimulatedDrives(SettingsTestTree& tree, const QString& extraDrives = QString(), int ejectVetoes = 0)
        : m_tree(tree) {
        QDir().mkpath(internal());
        QDir().mkpath(card());
        const QString sim =
            (QStringLiteral(
                 "<platform>\n"
                 " <drive letter=\"E\" root=\"%1/E\" label=\"NAVI\" serial=\"1A2B3C4D\" total=\"8000000000\""
                 " free=\"5000000000\"/>\n"
                 " <drive letter=\"F\" root=\"%1/F\" label=\"CARD\" serial=\"00C0FFEE\" total=\"4000000000\""
                 " free=\"1000000000\"/>\n") +
             extraDrives +
             QStringLiteral(
                 " <node id=\"ROOT\"><node id=\"USB\\VID_1D2E&amp;PID_0001\\SN0001\" ejectVetoes=\"%2\">\n"
                 "  <node id=\"USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\\SN0001&amp;0\">"
                 "<node id=\"STORAGE\\VOLUME\\1&amp;E\" drive=\"E\"/></node>\n"
                 "  <node id=\"USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_CARD&amp;REV_1.00\\SN0001&amp;1\">"
                 "<node id=\"STORAGE\\VOLUME\\1&amp;F\" drive=\"F\"/></node>\n"
                 " </node></node>\n"
                 "</platform>\n"))
                .arg(root())
                .arg(ejectVetoes);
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
