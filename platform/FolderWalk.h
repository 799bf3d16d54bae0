#pragma once
// Changes below a root (Platform.h, "Entries below a root") are made in the folder that holds the entry,
// reached from the root one part at a time by descriptor: a part that is a folder is opened without
// following a link; a part that is a link is followed only when the folder it reaches really lies inside
// the root, judged on the descriptor the open gave. Whatever is put under a name on the way after the
// path's check (a folder swapped for a link to another user's folder) then gets nothing: the change acts
// in the folder the walk reached, never by the path's name again. Internal to platform/.

#include "platform/Platform.h"

#include <cerrno>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

// A descriptor closed with its last holder.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd);
    int release();

private:
    int m_fd;
};

enum class Reach {
    Reached,
    Missing,     // a part on the way is missing (or no folder); errno ENOENT or ENOTDIR
    OutsideRoot, // a link on the way leads out of the root
    Failed,      // any other failure (errno in `error`)
};

// The folder that holds an entry, and the entry's name there. A path outside every root, and a root
// itself (whose own path is the platform's to name), is its own place: the current folder's descriptor
// (AT_FDCWD) and the whole native path as the name.
struct EntryPlace {
    std::shared_ptr<const Descriptor> folder;
    std::string name; // empty for a walk to a folder itself
    Reach reach = Reach::Failed;
    int error = 0;

    int fd() const;
    bool reached() const { return reach == Reach::Reached; }
    // errno for a place not reached.
    int failure() const;
};

struct WalkRequest {
    std::string root;          // as resolveWithRoot names it; empty: outside every root
    std::string native;        // the path, below root
    bool folderItself = false; // walk to the folder `native` names, not to the one that holds it
    bool makeFolders = false;  // make the missing folders on the way (never a drive's root)
    bool makeRoot = false;     // a missing root too (a folder given to confinePathsBelow)
};

// The folder that holds `native`'s last part (or, with folderItself, that folder).
EntryPlace placeOf(const WalkRequest& request);

// Runs `change(folder, name)` (true when done, errno set when not) in the place the request names; false
// with errno set, and the walk's verdict in `reach`, when the place was not reached.
template <typename Change>
bool changeInPlace(const WalkRequest& request, Change change, Reach* reach = nullptr) {
    const EntryPlace place = placeOf(request);
    if (reach)
        *reach = place.reach;
    if (!place.reached()) {
        errno = place.failure();
        return false;
    }
    return change(place.fd(), place.name.c_str());
}

// True when the descriptor lies inside the root's real location (or no root, or no /proc to ask).
bool descriptorInsideRoot(int fd, const std::string& root);

// Closes the folders kept from earlier walks: after this process removed or renamed a folder, and before
// an unmount, which an open folder would keep from happening.
void forgetWalkedFolders();

// Runs the test hook of setEntryCheckedHook, when one is set.
void entryChecked(EntryChange change, const std::string& native);

// An entry as a clearing finds it under its name: what the system tells of it, and whether it is the root
// of a mount (a file system, or a folder or file of elsewhere, mounted there).
struct NameLook {
    struct stat info {};
    bool mountRoot = false;
    // Immutable or append-only: the system keeps its name (and, for a folder, the names in it).
    bool kept = false;
};

// The kind of entry a mode tells.
inline EntryKind entryKindOf(mode_t mode) {
    return S_ISREG(mode)   ? EntryKind::File
           : S_ISDIR(mode) ? EntryKind::Folder
           : S_ISLNK(mode) ? EntryKind::Link
                           : EntryKind::Other;
}

// Looks at the entry `name` of the open folder `folder` (or, with AT_FDCWD, at the path `name`), a last
// link as the link itself unless `throughLink`. False with errno set when nothing can be told of it.
bool lookAtName(int folder, const char* name, NameLook& look, bool throughLink = false);

// What a clearing does with an entry it found so. This is the one rule of what this process takes away:
// the clearings follow it, and the looks at entries (lookAtEntry, lookAtEntriesBelow) foretell it.
enum class Clearing {
    Unlink,  // the name goes by itself: a file, a link (never what it leads to), a FIFO
    Descend, // a folder of the same mount: what it holds goes, then the folder
    Leave,   // the root of another mount: it stays with all it holds, its modes too, and the clearing fails
};
Clearing clearingOf(const NameLook& look);

// Whether an emptying that spares `spared` (a name at the emptied folder's top; nothing when empty) spares
// the entry at `relative` below that folder ("/" separated), of the kind `kind`: only a regular file, a run's
// record of itself; a folder or a link under that name goes as any other entry. The foretelling and the
// emptying both ask this.
inline bool isSparedEntry(const std::string& relative, EntryKind kind, const std::string& spared) {
    return !spared.empty() && kind == EntryKind::File && relative == spared;
}

// The path of the folder that holds what `path` names, as openat takes it: "." for a name alone, "/" for a
// name at the top.
std::string holderPathOf(const std::string& path);

// Opens the folder `name` of `folder` to go through what it holds (to list or empty it): never through a
// link, and never into another mount, judged on the descriptor the open gave (so a mount made there since
// the look is found too). -1 with errno set (EBUSY for the root of a mount).
int openFolderBelow(int folder, const char* name);

// Removes everything in the open folder `fd` (closed here) through its descriptor: read-only entries too,
// links as links. The folder itself stays, and so does an entry of the folder named `spared` (when given);
// so does every mount inside it, whole, and then the emptying fails. `left`, when given, gets the names in
// the folder that stayed, whole or in part.
bool emptyFolderAt(int fd, const std::string& spared = std::string(),
                   std::vector<std::string>* left = nullptr);

// Removes the entry `name` of the open folder `folder` as emptyFolderAt removes each: a folder with all it
// holds, read-only entries too, links as links, never a mount. True when it is gone (also when it was not
// there).
bool removeEntryAt(int folder, const std::string& name);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix
