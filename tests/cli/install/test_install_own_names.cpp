// The installation's own names of a device file (its beside name and its mark, BesideNames.h) on a device
// that a run cut off in the middle of a one-copy replacement: the file gone, a partial new copy under its
// beside name and its mark beside it. Those names go with the file's removal, and belong to that one file
// whatever other files of the folder are named.

#include "InstallJobTestSupport.h"

#include <set>
#include <unistd.h>

#include "cli/core/BesideNames.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/InstallPackageJob.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

class InstallOwnNamesTest : public InstallJobTest {
protected:
    int runJob(const std::vector<UpdateSpec>& updates) {
        static int packages = 0;
        clearStatus();
        InstallPackageJob job;
        const int initResult =
            job.init(record({localPackage("p" + std::to_string(++packages) + ".zip", updates)}));
        if (initResult != 0)
            return 100 + initResult;
        return job.installPackages();
    }
    static UpdateSpec updateOf(const std::string& name, const FileSpec& file) {
        UpdateSpec update;
        update.name = name;
        update.files = {file};
        return update;
    }
    fs::path besideOf(const std::string& client) const {
        return device / toUtf8(besideClientPath(fromUtf8(client)));
    }
    fs::path markOf(const std::string& client) const {
        return device / toUtf8(owedMarkClientPath(fromUtf8(client)));
    }
    // What a run killed while it wrote the new copy of `client`, whose old copy had gone for want of room,
    // left on the device: no file at the name, 1 MiB of the new copy beside it, and the mark.
    void cutOffWhileWriting(const std::string& client) {
        fs::remove(device / client);
        writeFile(besideOf(client), std::string(1024 * 1024, 'p'));
        writeFile(markOf(client), "");
    }
    std::set<std::string> namesIn(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator(folder))
            names.insert(item.path().filename().string());
        return names;
    }
};

// A removal (4) of a file whose replacement a run cut off takes the file's own names too, whether the file
// stands (put there since) or not, and ends as the removal of a file that is missing ends: the run succeeds.
// A later entry that writes the file only where it stands (3) then finds nothing owed and writes nothing.
TEST_F(InstallOwnNamesTest, ARemovalTakesTheOwnNamesOfAFileARunCutOffOwed) {
    const std::string longName = std::string(245, 'm') + "europe.map";
    const struct {
        const char* what;
        std::string name;
        bool fileStands;
    } rows[] = {
        {"a short name, the file gone", "europe.map", false},
        {"a 255-byte name, the file gone", longName, false},
        {"a short name, the file put there since", "europe.map", true},
        {"a 255-byte name, the file put there since", longName, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string client = "ZORIVAN/MAP/" + row.name;
        fs::remove_all(device / "ZORIVAN/MAP");
        writeFile(device / "ZORIVAN/MAP/other.map", "the user's other map");
        cutOffWhileWriting(client);
        if (row.fileStands)
            writeFile(device / client, "a whole copy");

        EXPECT_EQ(runJob({updateOf("Removal", {client, "", 4, "", ""})}), 0);
        EXPECT_EQ(lastStatus().stat, 9);
        EXPECT_EQ(lastStatus().exitCode(), "1010");
        EXPECT_EQ(namesIn(device / "ZORIVAN/MAP"), std::set<std::string>{"other.map"});

        const std::string fresh = "the package's map";
        EXPECT_EQ(runJob({updateOf("Refresh", {client, "europe.map", 3, fresh, md5Of(fresh)})}), 0);
        EXPECT_EQ(lastStatus().exitCode(), "1010");
        EXPECT_EQ(namesIn(device / "ZORIVAN/MAP"), std::set<std::string>{"other.map"});
    }
}

// Two long names of one folder that differ in letter case only after the start a short own name keeps: on
// a storage that tells cases apart they are two files, and the one whose replacement a run cut off stays
// owed while another package installs the other; the same installation run again then puts it in place.
TEST_F(InstallOwnNamesTest, LongNamesThatDifferInCaseOweTheirFilesApart) {
    writeFile(device / "ZORIVAN/case.probe", "");
    const bool tellsCasesApart = !fs::exists(device / "ZORIVAN/CASE.PROBE");
    fs::remove(device / "ZORIVAN/case.probe");
    if (!tellsCasesApart)
        GTEST_SKIP() << "the test folder's file system takes letter cases for one";
    for (const std::size_t length : {250u, 240u}) {
        SCOPED_TRACE(length);
        const std::string start(length - 10, 'm');
        const std::string first = "ZORIVAN/MAP/" + start + "europe.map";
        const std::string second = "ZORIVAN/MAP/" + start + "EUROPE.map";
        fs::remove_all(device / "ZORIVAN/MAP");
        cutOffWhileWriting(first);

        const std::string others = "the other package's map";
        EXPECT_EQ(runJob({updateOf("Other", {second, "other.map", 0, others, md5Of(others)})}), 0);
        EXPECT_EQ(readFile(device / second), others);
        EXPECT_FALSE(fs::exists(device / first));

        const std::string fresh = "the package's map";
        EXPECT_EQ(runJob({updateOf("Europe", {first, "europe.map", 3, fresh, md5Of(fresh)})}), 0);
        EXPECT_EQ(lastStatus().exitCode(), "1010");
        EXPECT_EQ(readFile(device / first), fresh);
        EXPECT_EQ(readFile(device / second), others);
        EXPECT_EQ(namesIn(device / "ZORIVAN/MAP"),
                  (std::set<std::string>{start + "europe.map", start + "EUROPE.map"}));
    }
}

} // namespace
