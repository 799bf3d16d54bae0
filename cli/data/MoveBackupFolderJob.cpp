#include "cli/data/MoveBackupFolderJob.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProgressCopy.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Sizes come from description files: a negative one counts as nothing, and a sum that would leave the
// 64-bit range stays at its largest value (which no folder has room for) instead of wrapping round.
std::int64_t addSize(std::int64_t sum, std::int64_t size) {
    if (size <= 0)
        return sum;
    return sum > std::numeric_limits<std::int64_t>::max() - size ? std::numeric_limits<std::int64_t>::max()
                                                                 : sum + size;
}

const std::int32_t kMoveBuffer = 1048576;

// The folder in the new backup folder that the copies are made in, each taking its backup's name there
// only once whole. Everything in it is a copy the move makes of a backup the old folder holds whole, so
// a move cut off part way leaves nothing there that the next move must spare.
const wchar_t kMoveWorkFolderName[] = L"Lorix_move_tmp";

bool containsWorkName(const std::wstring& folder) {
    const std::wstring work = fromUtf8(workFolderName);
    for (const std::wstring& needle : {L"\\" + work + L"\\", L"/" + work + L"/", L"\\" + work, L"/" + work}) {
        if (folder.find(needle) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

// Whether two files hold the same bytes. A size alone says nothing: a copy cut off by a crash of the
// machine can keep its length with zeros in place of its data.
bool sameBytes(const std::wstring& first, const std::wstring& second) {
    File_platformIndependent one(first, false);
    File_platformIndependent other(second, false);
    if (!one.openForRead() || !other.openForRead() || one.openedSize() != other.openedSize())
        return false;
    std::vector<char> left(static_cast<std::size_t>(kMoveBuffer));
    std::vector<char> right(left.size());
    for (;;) {
        std::int32_t leftCount = 0;
        std::int32_t rightCount = 0;
        const int leftRead = one.read(left.data(), kMoveBuffer, leftCount);
        const int rightRead = other.read(right.data(), kMoveBuffer, rightCount);
        if (leftCount < 0 || leftCount != rightCount ||
            !std::equal(left.begin(), left.begin() + leftCount, right.begin()))
            return false;
        if (leftCount == 0)
            return leftRead == 1 && rightRead == 1; // both at their end, neither failed
    }
}

// Calls `take` with every file of the backup `name`'s list, its description last: the description stands
// in a folder only with the whole backup.
template <typename Take>
bool forEachFileDescriptionLast(const std::wstring& name, const MoveBackupFolderJob::FileList& files,
                                Take take) {
    const std::wstring description = name + L".xml";
    for (const auto& file : files)
        if (file.first != description && !take(file.first, file.second))
            return false;
    const auto last = files.find(description);
    return last == files.end() || take(last->first, last->second);
}

} // namespace

MoveBackupFolderJob::MoveBackupFolderJob() = default;

MoveBackupFolderJob::~MoveBackupFolderJob() {
    m_backups.clear();
    m_oldFolder.clear();
    m_newFolder.clear();
}

int MoveBackupFolderJob::validateNewBackupFolder(std::wstring oldFolder, std::wstring newFolder) {
    // The texts may differ and still name one place ("/b" and "/b/", a link); a move onto itself or
    // into itself would delete what it copies, so the real locations decide.
    const std::string oldPlace = canonicalLocation(oldFolder);
    const std::string newPlace = canonicalLocation(newFolder);
    if (oldFolder.empty() || newFolder.empty() || oldFolder == newFolder ||
        isSameOrInside(newPlace, oldPlace)) {
        StatusXml::instance().reportFailure(
            {100, L"The old backup path and the new backup path are the same or empty!"},
            exitCodeMoveBackupSameOrEmptyPaths, {pathValue(oldFolder), driveValue(oldFolder)});
        return -1;
    }
    if (containsWorkName(newFolder)) {
        StatusXml::instance().reportFailure({100, L"The new folder provided is not a valid backup folder!"},
                                            exitCodeMoveBackupNotABackupFolder);
        return -1;
    }
    if (!Directory_new(oldFolder, false).exists()) {
        StatusXml::instance().reportFailure(
            {109, L"The path provide for the old backup folder is not valid!"},
            exitCodeMoveBackupOldFolderInvalid);
        return -1;
    }
    // The move clears its work folder in the new folder first: the old folder must not be that one.
    const std::string workPlace = newPlace.empty() ? newPlace : newPlace + "/" + toUtf8(kMoveWorkFolderName);
    if (!Directory_new(newFolder, false).exists() || isSameOrInside(oldPlace, workPlace)) {
        StatusXml::instance().reportFailure(
            {109, L"The path provide for the new backup folder is not valid!"},
            exitCodeMoveBackupNewFolderInvalid, {pathValue(newFolder), driveValue(newFolder)});
        return -1;
    }
    Directory_new testFolder(joinPath(newFolder, kWriteTestFileName), false);
    testFolder.remove();
    if (!testFolder.create() || !testFolder.exists()) {
        StatusXml::instance().reportFailure({100, L"The folder for the new backup is write protected!"},
                                            exitCodeMoveBackupNewFolderWriteProtected,
                                            {pathValue(newFolder), driveValue(newFolder)});
        return -1;
    }
    testFolder.remove();

    m_newFolder = newFolder;
    m_oldFolder = oldFolder;
    const int result = readBackupContents();
    if (result != 0) {
        return result;
    }
    computeTotalSize();
    // Copying into a folder that is already there would mix two backups, and the clean-up after a
    // failure could not tell them apart. A copy takes its name only once whole, so a folder of that name
    // that holds the same bytes as the old backup is the work of a move cut off after that copy; any
    // other is not the move's to replace, whatever its sizes say.
    for (const auto& backup : m_backups) {
        if (!Directory_new(joinPath(newFolder, backup.first), false).exists())
            continue;
        if (copiedBefore(backup.first, backup.second)) {
            m_moved.insert(backup.first);
        } else {
            StatusXml::instance().reportFailure(
                {109, L"The path provide for the new backup folder is not valid!"},
                exitCodeMoveBackupNewFolderInvalid, {pathValue(newFolder), driveValue(newFolder)});
            return -1;
        }
    }
    m_ready = true;
    return 0;
}

int MoveBackupFolderJob::readBackupContents() {
    const std::wstring root = backupFolder();
    const bool complete = forEachBackupDescription(
        root, [&](const std::wstring& name, const std::string& /*text*/, const StoredDescription& stored) {
            const std::wstring backupPath = joinPath(root, name);
            if (!stored.sawContents) {
                StatusXml::instance().reportFailure({100, L"Backup contents node could not be read!"},
                                                    exitCodeMoveBackupContentsNodeUnreadable,
                                                    {pathValue(backupPath), driveValue(backupPath)});
                return false;
            }
            if (!stored.sawFiles) {
                StatusXml::instance().reportFailure({100, L"Backup files node could not be read!"},
                                                    exitCodeMoveBackupFilesNodeUnreadable,
                                                    {pathValue(backupPath), driveValue(backupPath)});
                return false;
            }
            FileList files;
            const bool confined = stored.forEachFile([&](const std::string& path, std::int64_t size) {
                std::wstring relative;
                if (!confineStoredPath(fromUtf8(path), relative)) {
                    return false;
                }
                files.emplace(relative, size);
                return true;
            });
            if (stored.fileUnreadable || !confined) {
                StatusXml::instance().reportFailure({100, L"Files information could not be read!"},
                                                    exitCodeMoveBackupFilesInfoUnreadable,
                                                    {pathValue(backupPath), driveValue(backupPath)});
                return false;
            }
            File_platformIndependent description(backupDescriptionPath(m_oldFolder, name), false);
            const std::int64_t descriptionSize = description.exists() ? description.size() : 0;
            files.emplace(name + L".xml", descriptionSize < 0 ? 0 : descriptionSize);
            m_backups[name] = files;
            return true;
        });
    return complete ? 0 : -1;
}

int MoveBackupFolderJob::computeTotalSize() {
    m_totalSize = 0;
    for (const auto& backup : m_backups) {
        for (const auto& file : backup.second) {
            m_totalSize = addSize(m_totalSize, file.second);
        }
    }
    return 0;
}

bool MoveBackupFolderJob::copiedBefore(const std::wstring& name, const FileList& files) const {
    std::string oldText;
    std::string newText;
    if (!readXmlFileText(backupDescriptionPath(m_oldFolder, name), oldText) ||
        !readXmlFileText(backupDescriptionPath(m_newFolder, name), newText) || oldText != newText)
        return false;
    const std::wstring oldBackup = joinPath(m_oldFolder, name);
    const std::wstring newBackup = joinPath(m_newFolder, name);
    return forEachFileDescriptionLast(name, files, [&](const std::wstring& relative, std::int64_t listed) {
        const std::wstring copy = joinPath(newBackup, relative);
        const std::wstring original = joinPath(oldBackup, relative);
        if (File_platformIndependent(original, false).exists())
            return sameBytes(original, copy);
        // Its old copy went already: only the removal of a move whose copies all stood whole removes
        // one, so the new one is as long as the list says.
        File_platformIndependent moved(copy, false);
        return moved.exists() && moved.size() == listed;
    });
}

std::int64_t MoveBackupFolderJob::sizeToCopy() const {
    std::int64_t size = 0;
    for (const auto& backup : m_backups)
        if (m_moved.count(backup.first) == 0)
            for (const auto& file : backup.second)
                size = addSize(size, file.second);
    return size;
}

int MoveBackupFolderJob::moveBackupFolder() {
    if (!m_ready) {
        return 1;
    }
    // What a move cut off part way left there is the program's own: it goes, and so does its room.
    Directory_new(joinPath(m_newFolder, kMoveWorkFolderName), false).remove();
    if (sizeToCopy() > Directory_new(m_newFolder, false).availableSpace()) {
        StatusXml::instance().reportFailure(
            {104, L"You have not enough space to move the old backup folder to the new one!"},
            exitCodeMoveBackupNotEnoughSpace, {pathValue(m_newFolder), driveValue(m_newFolder)});
        return -1;
    }
    std::vector<ProgressPhase> phases;
    for (const auto& backup : m_backups) {
        ProgressPhase phase;
        if (m_moved.count(backup.first) == 0) {
            for (const auto& file : backup.second) {
                phase.total = addSize(phase.total, file.second);
            }
        }
        phases.push_back(phase);
    }
    m_observer = ProgressObserver::instance();
    m_observer->setPhases(phases);

    const std::wstring work = joinPath(m_newFolder, kMoveWorkFolderName);
    int index = 0;
    for (const auto& backup : m_backups) {
        m_observer->setPosition(index++);
        if (m_moved.count(backup.first) != 0) {
            continue;
        }
        const std::wstring oldBackup = joinPath(m_oldFolder, backup.first);
        const std::wstring workBackup = joinPath(work, backup.first);
        const std::wstring newBackup = joinPath(m_newFolder, backup.first);
        ProgressPhase& phase = m_observer->phases()[static_cast<std::size_t>(index - 1)];
        const bool copied = forEachFileDescriptionLast(
            backup.first, backup.second, [&](const std::wstring& relative, std::int64_t /*size*/) {
                const std::wstring source = shownPath(joinPath(oldBackup, relative));
                // The user is shown where the file will be, not the work folder it passes through.
                phase.primaryText = source;
                phase.secondaryText = shownPath(joinPath(newBackup, relative));
                File_platformIndependent sourceFile(source, false);
                File_platformIndependent destinationFile(shownPath(joinPath(workBackup, relative)), false);
                return copyFileWithProgress(sourceFile, destinationFile, kMoveBuffer) == 0;
            });
        if (!copied) {
            removeNewBackupFolders();
            return -1;
        }
        if (!renamePath(workBackup, newBackup)) {
            StatusXml::instance().reportFailure({100, L"The destination file could not be created!"},
                                                exitCodeMoveBackupDestinationNotCreated);
            removeNewBackupFolders();
            return -1;
        }
        m_created.insert(backup.first);
    }
    Directory_new(work, false).remove();
    // The copies are on the disk before the old ones go, so that not even a power cut leaves a backup
    // whole in neither folder: one flush of the whole file system, much cheaper than one per file.
    if (!platform::flushFileSystem(toUtf8(m_newFolder)))
        logLine(L"The new backup folder's file system could not be flushed: " + shownPath(m_newFolder));
    ProgressObserver::release(m_observer);
    m_observer = nullptr;
    removeOldBackups();
    Directory_new oldFolder(m_oldFolder, false);
    std::vector<std::wstring> left;
    oldFolder.listDirectoryPaths(false, left);
    if (oldFolder.isEmpty() && left.empty()) {
        oldFolder.remove();
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

int MoveBackupFolderJob::copyFileWithProgress(File_platformIndependent& source,
                                              File_platformIndependent& destination,
                                              std::int32_t bufferSize) {
    if (!source.openForRead()) {
        StatusXml::instance().reportFailure({100, L"The source file could not be opened!"},
                                            exitCodeMoveBackupSourceNotOpened,
                                            {{fileKey, shownPath(source.path())}});
        return -1;
    }
    if (!destination.create()) {
        source.close();
        StatusXml::instance().reportFailure({100, L"The destination file could not be created!"},
                                            exitCodeMoveBackupDestinationNotCreated);
        return -1;
    }
    switch (copyWithProgress(source, destination, bufferSize, statMoveBackupFolderInProgress)) {
    case ProgressCopyResult::Copied:
        return 0;
    case ProgressCopyResult::Aborted:
        return -1;
    case ProgressCopyResult::Failed:
        break;
    }
    StatusXml::instance().reportFailure({100, L"An error occurred at the copy process!"},
                                        exitCodeMoveBackupCopyFailed);
    return -1;
}

void MoveBackupFolderJob::removeOldBackups() {
    for (const auto& backup : m_backups) {
        if (backup.second.empty()) {
            continue;
        }
        const std::wstring oldBackup = joinPath(m_oldFolder, backup.first);
        forEachFileDescriptionLast(
            backup.first, backup.second, [&](const std::wstring& relative, std::int64_t) {
                File_platformIndependent(joinPath(oldBackup, relative), false).remove();
                return true;
            });
        Directory_new folder(oldBackup, false);
        if (folder.isEmpty()) {
            folder.remove();
            continue;
        }
        std::vector<std::wstring> subfolders;
        folder.listDirectoryPaths(true, subfolders);
        for (const std::wstring& path : subfolders) {
            Directory_new subfolder(path, false);
            if (subfolder.exists() && subfolder.isEmpty()) {
                subfolder.remove();
            }
        }
    }
}

void MoveBackupFolderJob::removeNewBackupFolders() {
    Directory_new(joinPath(m_newFolder, kMoveWorkFolderName), false).remove();
    for (const std::wstring& name : m_created) {
        Directory_new(joinPath(m_newFolder, name), false).remove();
    }
}

} // namespace ZorivanLorix
