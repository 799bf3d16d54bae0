// The installation's own names on an exFAT volume (through its FUSE driver, which any kernel mounts), a file
// system that takes letter cases for one as the device's FAT and exFAT storages do: every spelling of a long
// name has one mark there, and the mark an earlier build made for it (the letters of its digest and of its
// suffixes each in the one case that build gave them) is found and cleared by any spelling of the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "cli/core/BesideNames.h"
#include "cli/core/Constants.h"
#include "cli/core/MD5.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/OwnNamesSeen.h"
#include "tests/e2e/Ext4ImageSupport.h"
#include "tests/harness/BackendHarness.h"
#include "tests/harness/OwnMounts.h"

namespace ZorivanLorix {
namespace {

namespace fs = std::filesystem;
using namespace harness;

TEST(OwnNamesOnExfatTest, EverySpellingOfALongNameFindsTheMarkAnEarlierBuildMade) {
    TempTree tree{"lorix-own-names-exfat"};
    const std::string mkfs = firstProgram({"/usr/sbin/mkfs.exfat", "/sbin/mkfs.exfat"});
    const std::string driver = firstProgram({"/usr/sbin/mount.exfat-fuse", "/sbin/mount.exfat-fuse"});
    const std::string losetup = firstProgram({"/usr/sbin/losetup", "/sbin/losetup"});
    const std::string umount = firstProgram({"/usr/bin/umount", "/bin/umount"});
    if (mkfs.empty() || driver.empty() || losetup.empty() || umount.empty() ||
        !fs::exists("/dev/loop-control") || !fs::exists("/dev/fuse"))
        GTEST_SKIP() << "no mkfs.exfat, mount.exfat-fuse, loop devices or FUSE here to mount an exFAT image";
    const std::string image = tree.path("exfat.img");
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, std::uintmax_t(64) << 20);
    ASSERT_EQ(runProgram(mkfs, {image}, {}).exitCode, 0);
    const std::string volume = tree.makeFolder("volume");

    const std::string stem(240, 'm');
    const std::wstring spellings[] = {fromUtf8("MAP/" + stem + "Europe.map"),
                                      fromUtf8("MAP/" + stem + "europe.map"),
                                      fromUtf8("MAP/" + stem + "EUROPE.MAP")};
    const std::optional<std::string> seen = writtenInOwnMounts([&](std::ostream& out) {
        ProcessResult loop = runProgram(losetup, {"-f", "--show", image}, {});
        const std::string device = loop.output.substr(0, loop.output.find('\n'));
        if (loop.exitCode != 0 || device.empty())
            return false;
        if (runProgram(driver, {device, volume}, {}).exitCode != 0) {
            runProgram(losetup, {"-d", device}, {});
            return false;
        }
        fs::create_directories(volume + "/MAP");
        const std::wstring root = fromUtf8(volume);
        // The mark of the first spelling as an earlier build made it: the name's start, "~", the digest of
        // the name in upper case and the suffix four times.
        const std::string upper = toUtf8(toUpperAscii(spellings[0].substr(4)));
        setup2::MD5 digest;
        digest.update(reinterpret_cast<const unsigned char*>(upper.data()),
                      static_cast<std::uint32_t>(upper.size()));
        std::string tail = "~" + digest.hexDigest();
        for (int i = 0; i < 4; ++i)
            tail += toUtf8(besideFileSuffix);
        std::ofstream(volume + "/MAP/" + toUtf8(spellings[0].substr(4)).substr(0, 255 - tail.size()) + tail);
        for (const std::wstring& spelling : spellings) {
            OwnNamesSeen run; // each a run of its own
            out << toUtf8(spelling.substr(spelling.size() - 10))
                << (run.marked(root, spelling) ? " owed" : " not owed") << "\n";
        }
        OwnNamesSeen run;
        run.clearOwedMark(root, spellings[2]);
        out << "left in the folder: "
            << std::distance(fs::directory_iterator(volume + "/MAP"), fs::directory_iterator()) << "\n";
        runProgram(umount, {volume}, {});
        runProgram(losetup, {"-d", device}, {});
        return true;
    });
    if (!seen)
        GTEST_SKIP() << "no mount namespace of the test's own, or the exFAT image cannot be mounted here";
    EXPECT_EQ(*seen, "Europe.map owed\neurope.map owed\nEUROPE.MAP owed\nleft in the folder: 0\n");
}

} // namespace
} // namespace ZorivanLorix
