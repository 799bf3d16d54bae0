// The user's temp folder (private, never a link nor another user's) and the work folder inside it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/ProgramEnvironment.h"
#include "platform/Platform.h"
#include "tests/support/TestUsers.h"

namespace fs = std::filesystem;

namespace ZorivanLorix {
namespace {

// One path, `lorix-` plus the effective user id, is taken through four states in turn: absent, too
// open, a link, and owned by someone else. Each state is removed before the next is set up.
TEST(TempFolderTest, TheUsersOwnFolderIsMadePrivateAndNeverALinkOrAnotherUsers) {
    QTemporaryDir parent;
    const std::string base = parent.path().toStdString();
    const std::string mine = base + "/lorix-" + std::to_string(::geteuid());

    EXPECT_EQ(platform::userTempFolder(base), mine);
    struct stat info {};
    // `lstat` looks at the entry itself, so a link here would not pass for the folder it points
    // to.
    ASSERT_EQ(::lstat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    fs::permissions(mine, fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
    EXPECT_EQ(platform::userTempFolder(base), mine); // made private again
    fs::remove(mine);

    fs::create_directory(base + "/elsewhere");
    // The link leads to a real folder of the same user, so the empty result comes from the link
    // alone.
    fs::create_directory_symlink(base + "/elsewhere", mine);
    EXPECT_EQ(platform::userTempFolder(base), "");
    fs::remove(mine);

    if (::geteuid() == 0) { // only root can give a folder to someone else
        fs::create_directory(mine);
        ASSERT_EQ(::chown(mine.c_str(), testUsers::kAnotherUser, testUsers::kAnotherUser), 0);
        EXPECT_EQ(platform::userTempFolder(base), "");
    }
}

TEST(TempFolderTest, TheWorkFolderLiesInTheTempFolder) {
    QTemporaryDir temp;
    qputenv("TMP", temp.path().toUtf8());
    EXPECT_EQ(systemTempFolder(), temp.path());
    EXPECT_EQ(systemWorkFolder(QStringLiteral("ZORIVANLorix_tmp")), temp.path() + "/ZORIVANLorix_tmp");
    // This name would climb out of the temp folder.
    EXPECT_EQ(systemWorkFolder(QStringLiteral("../x")), QString());
    // Here the name is plain, and what it names is a link, even though it leads back to the temp
    // folder.
    fs::create_directory_symlink(temp.path().toStdString(), (temp.path() + "/linked").toStdString());
    EXPECT_EQ(systemWorkFolder(QStringLiteral("linked")), QString());
    qunsetenv("TMP");
}

} // namespace
} // namespace ZorivanLorix
