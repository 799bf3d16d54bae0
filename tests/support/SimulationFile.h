#pragma once
// The simulated machine's file (LORIX_PLATFORM) as every test writes it: its drives, PC folders, device
// tree and extra processes. The maker's device is described here once (makerDevice, deviceTree); a test
// that needs another tree changes the nodes it is given or builds its own from simNode and simVolume.
// Header-only, without Qt and without the harness's library, so that every test program writes the file
// the same way (the harness, the GUI's fixtures and the platform's own tests).

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace harness {

struct SimDrive {
    std::string letter;
    std::string root;
    // Optional attributes as the simulation names them: type, label, serial, filesystem, total, free,
    // readonly, media, dirty, chkdsk, format.
    std::map<std::string, std::string> attributes;
};

struct SimNode {
    std::string id;
    std::string drive;    // the volume drive this node carries, or empty
    int ejectVetoes = -1; // -1: not written
    std::vector<SimNode> children;
};

struct SimFolder {
    std::string path;
    std::map<std::string, std::string> attributes; // free, total, readonly
};

namespace simulationfile {
inline std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline void writeNode(std::ostringstream& out, const SimNode& node, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out << indent << "<node id=\"" << escaped(node.id) << "\"";
    if (!node.drive.empty())
        out << " drive=\"" << escaped(node.drive) << "\"";
    if (node.ejectVetoes >= 0)
        out << " ejectVetoes=\"" << node.ejectVetoes << "\"";
    if (node.children.empty()) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    for (const SimNode& child : node.children)
        writeNode(out, child, depth + 1);
    out << indent << "</node>\n";
}
} // namespace simulationfile

// A node of the tree with its children, and a volume node that carries a drive.
inline SimNode simNode(const std::string& id, std::vector<SimNode> children = {}) {
    return SimNode{id, std::string(), -1, std::move(children)};
}
inline SimNode simVolume(const std::string& id, const std::string& drive) {
    return SimNode{id, drive, -1, {}};
}

// The maker's device on USB: its internal memory on LUN 0 and its card on LUN 1, each left out when its
// drive is empty. `serial` tells devices apart; `ejectVetoes`: how many eject requests for it are vetoed
// before one succeeds (-1: the attribute is not written).
inline SimNode makerDevice(const std::string& serial, const std::string& internalDrive,
                           const std::string& cardDrive = std::string(), int ejectVetoes = -1) {
    SimNode usb = simNode("USB\\VID_1D2E&PID_0001\\" + serial);
    usb.ejectVetoes = ejectVetoes;
    if (!internalDrive.empty())
        usb.children.push_back(simNode("USBSTOR\\DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00\\" + serial + "&0",
                                       {simVolume("STORAGE\\VOLUME\\1&" + internalDrive, internalDrive)}));
    if (!cardDrive.empty())
        usb.children.push_back(simNode("USBSTOR\\DISK&VEN_ZORIVAN&PROD_CARD&REV_1.00\\" + serial + "&1",
                                       {simVolume("STORAGE\\VOLUME\\1&" + cardDrive, cardDrive)}));
    return usb;
}

// The whole tree of a machine with that one device: "ROOT" above it.
inline SimNode deviceTree(const std::string& serial, const std::string& internalDrive,
                          const std::string& cardDrive = std::string(), int ejectVetoes = -1) {
    return simNode("ROOT", {makerDevice(serial, internalDrive, cardDrive, ejectVetoes)});
}

// The node and everything below it as the file holds them, one line a node, `depth` levels indented.
inline std::string nodeXml(const SimNode& node, int depth = 1) {
    std::ostringstream out;
    simulationfile::writeNode(out, node, depth);
    return out.str();
}

// One drive's line.
inline std::string driveXml(const SimDrive& drive) {
    std::ostringstream out;
    out << "  <drive letter=\"" << simulationfile::escaped(drive.letter) << "\" root=\""
        << simulationfile::escaped(drive.root) << "\"";
    for (const auto& attribute : drive.attributes)
        out << " " << attribute.first << "=\"" << simulationfile::escaped(attribute.second) << "\"";
    out << "/>\n";
    return out.str();
}

struct Simulation {
    std::vector<SimDrive> drives;
    std::vector<SimFolder> folders;
    std::vector<SimNode> nodes; // top-level nodes, usually one "ROOT"
    std::vector<std::string> processes;

    std::string toXml() const {
        std::ostringstream out;
        out << "<platform>\n";
        for (const SimDrive& drive : drives)
            out << driveXml(drive);
        for (const SimFolder& folder : folders) {
            out << "  <folder path=\"" << simulationfile::escaped(folder.path) << "\"";
            for (const auto& attribute : folder.attributes)
                out << " " << attribute.first << "=\"" << simulationfile::escaped(attribute.second) << "\"";
            out << "/>\n";
        }
        for (const SimNode& node : nodes)
            simulationfile::writeNode(out, node, 1);
        for (const std::string& process : processes)
            out << "  <process name=\"" << simulationfile::escaped(process) << "\"/>\n";
        out << "</platform>\n";
        return out.str();
    }

    // Writes the file, its folder made when missing.
    void write(const std::string& path) const {
        const std::filesystem::path target(path);
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << toXml();
    }
};

} // namespace harness
} // namespace ZorivanLorix
