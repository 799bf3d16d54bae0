// Drive paths on a simulated machine: what each resolves to (or that it must not), the drive table as
// the root folders change, and the letter and mount point of native paths.
#include "PlatformFixture.h"

#include <filesystem>

namespace ZorivanLorix {
namespace {

using namespace platform;

class PathsTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        makeDir("internal/Maps");
        makeDir("card");
        makeDir("nomedia");
        simulate(R"(<drive letter="E" root="@DIR@/internal"/>
                    <drive letter="f" root="@DIR@/card/"/>
                    <drive letter="G" root="@DIR@/unplugged"/>
                    <drive letter="H" root="@DIR@/nomedia" media="false"/>)");
    }
};

TEST_F(PathsTest, MapsDrivePathsAndRefusesWhatMustNotResolve) {
    struct Case {
        std::string path;
        std::optional<std::string> native; // relative to the test folder when it starts with "@"
    };
    const Case cases[] = {
        {"E:\\Maps\\x.map", "@internal/Maps/x.map"},
        {"e:\\Maps", "@internal/Maps"},
        {"E:", "@internal"},
        {"E:\\", "@internal"},
        {"E:name.txt", "@internal/name.txt"},
        {"E:/Maps/x", "@internal/Maps/x"},
        {"F:\\a\\b", "@card/a/b"},
        {"E:\\Maps\\..\\x", "@internal/Maps/../x"},
        {"E:\\..\\card\\x", std::nullopt}, // climbs out of the drive
        {"E:..\\x", std::nullopt},
        {"Z:\\x", std::nullopt},         // no such drive
        {"G:\\x", std::nullopt},         // root folder missing: never created by resolving
        {"H:\\x", std::nullopt},         // no medium
        {"\\Maps\\x.map", std::nullopt}, // join with an empty root
        {"/Maps/x.map", std::nullopt},
        {"\\", std::nullopt},
        {"", std::nullopt},
        {"/tmp/a\\b", "/tmp/a/b"},
        {"\\tmp\\a", "/tmp/a"}, // a native path whose "/" a caller turned into "\"
        {"/lorix_no_such_top_folder/x", std::nullopt},
        {"rel\\x", "rel/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string native = "left over";
        bool resolved = toNativePath(c.path, native);
        if (!c.native) {
            EXPECT_FALSE(resolved);
            EXPECT_EQ(native, "");
            EXPECT_EQ(nativePath(c.path), "");
            continue;
        }
        std::string expected = (*c.native)[0] == '@' ? path(c.native->substr(1)) : *c.native;
        EXPECT_TRUE(resolved);
        EXPECT_EQ(native, expected);
        EXPECT_EQ(nativePath(c.path), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(path("unplugged")));
}

TEST_F(PathsTest, DriveTableFollowsTheRootFolders) {
    EXPECT_EQ(driveLetters(), (std::vector<char>{'E', 'F', 'H'}));
    EXPECT_EQ(driveRoot('e'), path("internal"));
    EXPECT_EQ(driveRoot('F'), path("card"));
    EXPECT_EQ(driveRoot('G'), "");
    EXPECT_EQ(driveType('G'), DriveType::NoRootDir);

    // Plugging in is the root folder appearing, unplugging its going.
    makeDir("unplugged");
    EXPECT_EQ(driveLetters(), (std::vector<char>{'E', 'F', 'G', 'H'}));
    EXPECT_EQ(nativePath("G:\\x"), path("unplugged/x"));
    std::string native;
    ASSERT_TRUE(toNativePathOfExisting("F:\\x", native));
    std::filesystem::remove_all(path("card"));
    EXPECT_EQ(driveLetters(), (std::vector<char>{'E', 'G', 'H'}));
    EXPECT_EQ(nativePath("F:\\x"), "");
    // Once a look has found the drive gone, no earlier look answers for it.
    EXPECT_FALSE(toNativePathOfExisting("F:\\x", native));
}

TEST_F(PathsTest, DriveLetterAndMountPointOfNativePaths) {
    EXPECT_EQ(driveLetterOf(path("internal/Maps/x.map")), 'E');
    EXPECT_EQ(driveLetterOf(path("internal")), 'E');
    EXPECT_EQ(driveLetterOf(path("card/../internal/x")), 'E');
    EXPECT_EQ(driveLetterOf(path("internalX/x")), 0);
    EXPECT_EQ(driveLetterOf(path("other")), 0);

    EXPECT_EQ(mountPointOf(path("internal/Maps/x.map")), path("internal"));
    EXPECT_EQ(mountPointOf("/"), "/");

    writeFile("mountinfo", "22 1 0:21 / / rw - ext4 /dev/vda rw\n"
                           "40 22 8:17 / " +
                               path("usb\\040stick") + " rw,nosuid - vfat /dev/sdb1 rw\n");
    ::setenv("LORIX_MOUNTINFO", path("mountinfo").c_str(), 1);
    EXPECT_EQ(mountPointOf(path("usb stick/a/b")), path("usb stick"));
    EXPECT_EQ(mountPointOf(path("usb sticker")), "/");
}

TEST(DrivePathTest, RecognisesALetterAndAColon) {
    EXPECT_TRUE(isDrivePath("E:"));
    EXPECT_TRUE(isDrivePath("z:\\x"));
    EXPECT_FALSE(isDrivePath("E"));
    EXPECT_FALSE(isDrivePath("1:\\x"));
    EXPECT_FALSE(isDrivePath("/tmp/E:"));
    EXPECT_FALSE(isDrivePath(""));
}

} // namespace
} // namespace ZorivanLorix
