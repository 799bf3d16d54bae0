// The names the back end gives a copy in progress on the device: the next run of its kind takes them for
// an unfinished copy and no other name, and each is made anew, so that nothing that stands under one is
// ever opened, followed or written through.

#include "test_device_files_fixture.h"

#include <functional>
#include <string>
#include <sys/stat.h>

#include "cli/core/File_platformIndependent.h"
#include "cli/data/ContactsJobs.h"
#include "cli/data/DeviceDataPaths.h"
#include "cli/data/KmlJob.h"
#include "platform/Platform.h"

namespace ZorivanLorix {
namespace datatest {
namespace {

TEST(PartFiles, TheCopiesNamesAreTheOnesTheNextRunRemoves) {
    const std::wstring longName(240, L'n');
    for (const std::wstring& target : {std::wstring(L"E:\\ZORIVAN\\Tracks\\tour.kml"),
                                       std::wstring(L"E:\\ZORIVAN\\Tracks\\") + longName + L".kml",
                                       std::wstring(L"E:\\ZORIVAN\\Contacts\\contacts.txt")}) {
        const std::wstring copy = lastPathComponent(workNameBeside(target));
        EXPECT_TRUE(isWorkName(copy)) << std::string(copy.begin(), copy.end());
    }
    struct Row {
        const wchar_t* name;
        bool leftover;
    };
    const Row rows[] = {
        {L"tour.kml.123.lorixpart", true},
        {L"tour.kml.-123.lorixpart", true},
        {L"123.lorixpart", true},
        {L".lorixpart", false},
        {L"lorixpart", false},
        {L"tour.kml.lorixpart", false},
        {L"tour.kml.12a.lorixpart", false},
        {L"tour.kml.-.lorixpart", false},
        {L"tour.kml.123.part", false},
        {L"tour.kml.123.lorixpart.kml", false},
        {L"tour.kml.123.LORIXPART", false},
    };
    for (const Row& row : rows) {
        const std::wstring name = row.name;
        EXPECT_EQ(isWorkName(name), row.leftover) << std::string(name.begin(), name.end());
    }
}

class WorkFileTest : public DeviceFixture {};

// Whatever stands under the work name a copy draws (a folder, a FIFO, a link to another device file, a
// link that leads nowhere, another file's second name) is passed over for the next name drawn: the copy
// is made whole under a name of its own, the device's other file stays as it was, and nothing is left
// beside the copy but what was planted.
TEST_F(WorkFileTest, AWorkNameThatIsTakenIsPassedOverAndNeverWrittenThrough) {
    const std::string victim = "E/ZORIVAN/other.bin";
    const struct Copy {
        const char* what;
        const char* folder; // below the tree, the copy's folder
        const char* name;   // the copy's target there
        std::function<bool()> run;
    } copies[] = {
        {"a track's import", "E/ZORIVAN/Tracks", "tour.kml",
         [this] {
             write("pc/tour.kml", "<kml>new</kml>");
             KmlJob job;
             return job.importKmlFile(L"E:", L"", wpath("pc/tour.kml"), true) == 0 &&
                    read("E/ZORIVAN/Tracks/tour.kml") == "<kml>new</kml>";
         }},
        {"the contacts' import", "E/ZORIVAN/Contacts", "contacts.txt",
         [this] {
             ImportContactsJob job;
             return job.init(L"E:", L"<contacts><contact><name>Zoe</name></contact></contacts>") == 0 &&
                    job.importContacts() == 0 &&
                    read("E/ZORIVAN/Contacts/contacts.txt").find("Zoe") != std::string::npos;
         }},
        {"a device file's copy", "E/ZORIVAN", "copied.xml",
         [this] {
             write("pc/copied.xml", "<copied/>");
             return copyFileBuffered(wpath("pc/copied.xml"), L"E:\\ZORIVAN\\copied.xml") == 0 &&
                    read("E/ZORIVAN/copied.xml") == "<copied/>";
         }},
    };
    const struct Plant {
        const char* what;
        std::function<void(const std::string& at, const std::string& victim)> make;
    } plants[] = {
        {"a folder",
         [](const std::string& at, const std::string&) { fs::create_directories(at + "/inside"); }},
        {"a FIFO",
         [](const std::string& at, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to another device file",
         [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); }},
        {"a link that leads nowhere",
         [](const std::string& at, const std::string&) { fs::create_symlink("nowhere.bin", at); }},
        {"another device file's second name",
         [](const std::string& at, const std::string& victim) { fs::create_hard_link(victim, at); }},
    };
    constexpr std::uint64_t kTaken = 4242;
    for (const Copy& copy : copies) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(copy.what) + ", " + plant.what);
            std::error_code ignored;
            fs::remove_all(path("E"), ignored);
            write(victim, "the device's other file");
            fs::create_directories(path(copy.folder));
            const std::string planted =
                path(copy.folder) + "/" + copy.name + "." + std::to_string(kTaken) + ".lorixpart";
            plant.make(planted, path(victim));
            const fs::file_type kind = fs::symlink_status(planted).type();
            // The copy draws the planted name first, then one that is free.
            platform::setRandomNumbersForTests({kTaken, kTaken + 1});
            const bool copied = copy.run();
            platform::setRandomNumbersForTests({});
            EXPECT_TRUE(copied);
            EXPECT_EQ(read(victim), "the device's other file");
            // A leftover file a run cut off would have left goes before the copy; what is no file stays.
            const fs::file_type left = fs::symlink_status(planted).type();
            EXPECT_TRUE(left == kind || left == fs::file_type::not_found);
            EXPECT_EQ(fs::hard_link_count(path(victim)), left == fs::file_type::regular ? 2u : 1u);
            for (const auto& entry : fs::directory_iterator(path(copy.folder)))
                EXPECT_TRUE(entry.path() == planted || entry.path().filename() == copy.name ||
                            entry.path() == path(victim) || entry.path() == path("E/ZORIVAN/Tracks") ||
                            entry.path() == path("E/ZORIVAN/Contacts"))
                    << entry.path().string();
        }
    }
}

} // namespace
} // namespace datatest
} // namespace ZorivanLorix
