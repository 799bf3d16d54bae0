// The resolver against the kernel over generated trees with links: whatever the tree holds, a drive path
// or a path below a confined folder resolves only to what really lies inside its root, and every path
// whose real location lies inside (with no dangling link on the way) still resolves.

#include "PlatformFixture.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>

namespace ZorivanLorix {
namespace {

namespace fs = std::filesystem;
using namespace platform;

class ConfinementTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        makeDir("internal");
        makeDir("outside/deep");
        writeFile("outside/secret", "secret");
        simulate(R"(<drive letter="E" root="@DIR@/internal"/>)");
        root = fs::canonical(path("internal"));
    }
    void TearDown() override {
        clearConfinementRoots();
        PlatformFixture::TearDown();
    }

    // Where the kernel takes a path: links of its existing part followed, the rest taken as written.
    static fs::path realLocation(const fs::path& native) {
        std::error_code ignored;
        return fs::weakly_canonical(native, ignored);
    }
    bool isInside(const fs::path& real) const {
        const std::string text = real.string();
        return text == root.string() || text.rfind(root.string() + "/", 0) == 0;
    }
    // A link on the way whose target is missing: the kernel would make that target on a create.
    static bool crossesDanglingLink(const fs::path& native) {
        fs::path prefix;
        for (const fs::path& part : native) {
            prefix /= part;
            std::error_code error;
            if (fs::is_symlink(fs::symlink_status(prefix, error)) && !fs::exists(prefix, error))
                return true;
        }
        return false;
    }

    // Something other than a folder where the path goes on below it: no system call gets past it.
    static bool crossesNonFolder(const fs::path& native) {
        fs::path prefix;
        for (auto part = native.begin(); part != native.end(); ++part) {
            prefix /= *part;
            std::error_code error;
            if (std::next(part) != native.end() && fs::exists(prefix, error) &&
                !fs::is_directory(prefix, error))
                return true;
        }
        return false;
    }

    fs::path root;
};

// Random trees of folders, files and links (into the tree, to its root, out of it, dangling, chained),
// and random paths through them, bounded so that the test stays quick.
TEST_F(ConfinementTest, ResolvedPathsStayInsideTheirRootWhateverLinksTheTreeHolds) {
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::remove_all(root);
        fs::create_directories(root);
        std::mt19937 random(seed);
        const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
        std::vector<std::string> folders = {""};
        for (int i = 0; i < 30; ++i) {
            const std::string parent = pick(folders);
            const std::string entry = (parent.empty() ? "" : parent + "/") + pick(names);
            const fs::path native = root / entry;
            std::error_code error;
            if (fs::exists(fs::symlink_status(native, error)) ||
                !fs::is_directory(native.parent_path(), error))
                continue;
            switch (random() % 6) {
            case 0:
            case 1:
                fs::create_directory(native, error);
                folders.push_back(entry);
                break;
            case 2:
                writeFile("internal/" + entry, "inside");
                break;
            case 3: // to somewhere inside, possibly through other links
                fs::create_symlink(root / pick(folders), native, error);
                break;
            case 4: // out of the tree
                fs::create_symlink(random() % 2 ? path("outside/deep") : path("outside/secret"), native,
                                   error);
                break;
            default: // relative, possibly climbing out, possibly dangling
                fs::create_symlink(random() % 2 ? "../" + pick(names) : "../../outside", native, error);
                break;
            }
        }
        // A new tree: verdicts on the last one's folders are forgotten, as after a change of drives.
        reloadForTests();
        for (int i = 0; i < 150; ++i) {
            std::string relative; // with "/", as the oracle reads it; the drive path has "\\"
            const int depth = 1 + static_cast<int>(random() % 4);
            for (int d = 0; d < depth; ++d)
                relative += (d ? "/" : "") + (random() % 8 == 0 ? std::string("..") : pick(names));
            std::string drivePath = "E:\\" + relative;
            std::replace(drivePath.begin(), drivePath.end(), '/', '\\');
            std::string native;
            if (!toNativePath(drivePath, native))
                native.clear();
            std::string entryNative;
            toNativeEntryPath(drivePath, entryNative);
            const fs::path written = root.string() + "/" + relative;
            if (!native.empty()) {
                EXPECT_TRUE(isInside(realLocation(native))) << relative << " -> " << realLocation(native);
                EXPECT_FALSE(crossesDanglingLink(native)) << relative;
            } else if (isInside(written.lexically_normal()) && !crossesDanglingLink(written) &&
                       !crossesNonFolder(written)) {
                // Refused only for a reason: it really leads out.
                EXPECT_FALSE(isInside(realLocation(written))) << relative;
            }
            if (!entryNative.empty()) {
                EXPECT_TRUE(isInside(realLocation(fs::path(entryNative).parent_path()))) << relative;
            }
        }
    }
}

// A folder given to confinePathsBelow holds native paths as a drive holds drive paths.
TEST_F(ConfinementTest, ConfinedFolderHoldsNativePathsBelowIt) {
    makeDir("backup/Mine");
    fs::create_symlink(path("outside/secret"), path("backup/Mine/file"));
    fs::create_symlink(path("outside/deep"), path("backup/Linked"));
    std::string native;
    EXPECT_TRUE(toNativePath(path("backup/Mine/file"), native)); // not confined yet
    confinePathsBelow(path("backup"));
    EXPECT_FALSE(toNativePath(path("backup/Mine/file"), native));
    EXPECT_FALSE(toNativePath(path("backup/Linked/new"), native));
    EXPECT_TRUE(toNativeEntryPath(path("backup/Mine/file"), native));
    EXPECT_TRUE(toNativePath(path("backup/Mine/new/deeper"), native));
    EXPECT_TRUE(toNativePath(path("outside/secret"), native)); // a PC path of the user's choice
}

} // namespace
} // namespace ZorivanLorix
