/*
 * Loads the command document into a queue of records and looks after the pending-action file,
 * which marks a device change that has not finished. loadCommandXml gets the document from shared
 * memory or a file, then checks the work folders and reads each command in turn; running the
 * records is a separate, later step. The pending-action file goes by the first record's drive, so
 * the records must outlive its handling. After the run, keepIndicatorFileOfUnfinishedChange has to
 * be called before the queue is destroyed, because the destructor then decides whether the file is
 * removed.
 */
#include "cli/commands/CommandQueue.h"

#include <algorithm>
#include <utility>

#include "cli/commands/CommandReaders.h"
#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/Constants.h"
#include "cli/core/NativePaths.h"
#include "cli/core/ResultCodes.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/device/PendingActionFile.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// "X:", "X:\" or "X:/": the pending-action file belongs at the root of the device's first drive and
// nowhere else, whatever else the drive parameter might hold.
bool isDriveRoot(const std::wstring& drive) {
    // The length test comes first so that the indexing below stays in range. "E:" and "E:\" pass;
    // "E" is too short and "E:\a" too long.
    if (drive.size() < 2 || drive.size() > 3 || drive[1] != L':')
        return false;
    if (!((drive[0] >= L'A' && drive[0] <= L'Z') || (drive[0] >= L'a' && drive[0] <= L'z')))
        return false;
    return drive.size() == 2 || drive[2] == L'\\' || drive[2] == L'/';
}

} // namespace

// A run starts with no change of the device under way.
CommandQueue::CommandQueue() {
    resetDeviceChange();
}

CommandQueue::~CommandQueue() {
    // Goes first: it needs the records for the drive and m_hasIndicator, both of which the
    // following lines wipe.
    removeIndicatorFile();
    clear();
    m_uploadSettings.reset();
    m_indicatorContent.clear();
    m_hasIndicator = false;
}

void CommandQueue::clear() {
    m_records.clear();
    m_commandDocument.reset();
}

void CommandQueue::appendRecord(const CommandRecord& record) {
    m_records.push_back(record);
}

void CommandQueue::appendRecord(CommandRecord&& record) {
    m_records.push_back(std::move(record));
}

// For commands whose only parameters are drives. The caller supplies the error text and exit code,
// so each command reports its own failure; a missing second drive is accepted.
bool CommandQueue::readDrivesOnly(tinyxml2::XMLElement* command, const std::wstring& error, int exitCode) {
    CommandRecord record = newRecord(command);
    readDrives(command, record);
    if (record.storageCardDrive.empty())
        return reportReadError(error, exitCode);
    appendRecord(record);
    return true;
}

// Null when no settings were stored. The element belongs to m_uploadSettings, so the pointer must
// not be used after the queue is gone.
tinyxml2::XMLElement* CommandQueue::uploadSettings() const {
    return m_uploadSettings ? m_uploadSettings->FirstChildElement() : nullptr;
}

// An empty result means there is no place for the file, and callers treat it so. Only the first
// record counts: with "E:\" there, the path is built from "E:", whatever drives later records
// name.
std::wstring CommandQueue::indicatorFilePath() const {
    if (m_records.empty())
        return std::wstring();
    const std::wstring& drive = m_records.front().storageCardDrive;
    if (!isDriveRoot(drive) || nativePath(drive).empty())
        return std::wstring();
    return pendingActionFilePath(drive.substr(0, 2));
}

// Decodes the content, keeps it in the queue and tries to write it to the first record's drive.
// False means the file could not be put in place and the command must not go on. Having no usable
// drive is not a failure: it is logged and the result is true.
bool CommandQueue::writeIndicatorFile(const std::string& indicatorBase64, bool changesDevice) {
    std::vector<unsigned char> bytes;
    int count = 0;
    base64Decode(indicatorBase64, bytes, count);
    // A negative count from the decoder is taken as empty content; otherwise the cast below would
    // turn it into a huge length.
    if (count < 0)
        count = 0;
    std::string content(reinterpret_cast<const char*>(bytes.data()),
                        std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size()));
    // The document travels as a NUL-terminated text: anything after a NUL is not part of it.
    const std::size_t nul = content.find('\0');
    if (nul != std::string::npos)
        content.resize(nul);
    // Kept before the write is tried, and whatever its outcome: the restore executors pass this
    // text to their jobs, and keepIndicatorFileOfUnfinishedChange writes from it again.
    m_indicatorContent = content;
    m_hasIndicator = true;

    const std::wstring path = indicatorFilePath();
    if (!path.empty()) {
        std::wstring why;
        const PendingActionWrite written = startPendingActionFile(driveRoot(), m_indicatorContent, &why);
        // Without its record a run cut off would go unreported: nothing starts that could need one. A
        // write-protected storage is no such run: nothing can change there, and the command's own check
        // tells the user of the write protection before it would.
        const bool writeProtected =
            written == PendingActionWrite::Failed && platform::isWriteProtected(toDiskName(driveRoot()));
        // Blocked stops the command in every case. Failed stops it only when the command changes
        // the device and the drive is not write-protected; in the other cases it goes on with just
        // a log line.
        if (written == PendingActionWrite::Blocked ||
            (written == PendingActionWrite::Failed && changesDevice && !writeProtected)) {
            reportPendingActionWriteFailure(written, why, path);
            return false;
        }
        if (written == PendingActionWrite::Failed)
            logLine(writeProtected
                        ? L"The drive is write-protected: the command runs without its pending-action file."
                        : L"The command changes nothing on the device: it runs without its pending-action "
                          L"file.");
    } else {
        logLine(L"No drive to write the indicator file to: " +
                (m_records.empty() ? std::wstring() : m_records.front().storageCardDrive));
    }
    logLine(L"Created indicator file for: " +
            (m_records.empty() ? std::wstring() : m_records.front().commandName));
    return true;
}

std::wstring CommandQueue::driveRoot() const {
    return m_records.empty() ? std::wstring() : m_records.front().storageCardDrive.substr(0, 2);
}

// True also covers having nothing to do: no indicator, no records, no unfinished change or no
// usable drive. False comes only from a failed rewrite, which run in BackendMain.cpp turns into
// exit code -1.
bool CommandQueue::keepIndicatorFileOfUnfinishedChange() {
    if (!m_hasIndicator || m_records.empty() || !deviceChangeUnfinished())
        return true;
    const std::wstring path = indicatorFilePath();
    if (path.empty())
        return true;
    platform::EntryLook look;
    // An existing file is enough only if it is a plain file and no earlier attempt to put it back
    // failed; after such a failure its content may be incomplete, so it is written again.
    if (platform::lookAtEntry(toDiskName(path), look) && look.kind == platform::EntryKind::File &&
        !pendingActionPutBackFailed())
        return true;
    logLine(L"The run did not finish its change of the device and its pending-action file is not there "
            L"whole: written again.");
    std::wstring why;
    const PendingActionWrite written = writePendingActionFile(driveRoot(), m_indicatorContent, &why);
    if (written == PendingActionWrite::Written)
        return true;
    reportPendingActionWriteFailure(written, why, path);
    return false;
}

void CommandQueue::removeIndicatorFile() {
    if (!m_hasIndicator || m_records.empty() || indicatorFilePath().empty())
        return;
    // Asked before anything else about the file: while a change is unfinished the file has to
    // stay, as the record that the device was left halfway.
    if (deviceChangeUnfinished()) {
        logLine(L"Kept indicator file: the run did not finish its change of the device.");
        return;
    }
    // The file on the drive then belongs to an earlier run, and deleting it would lose that run's
    // record. m_ranUnrecordedChange only selects the log text.
    if (foundPendingActionFileKept()) {
        logLine(m_ranUnrecordedChange
                    ? L"Left the indicator file of an earlier run as it stands: this run began no change it "
                      L"records."
                    : L"Left the indicator file of an earlier run as it stands: this run changed nothing.");
        return;
    }
    if (removePendingActionFile(driveRoot()))
        logLine(L"Deleted indicator file!");
}

// Returns false at the first problem. Records read up to then stay in the queue, but the caller
// runs the commands only after true, so a document with one unreadable command has none of its
// commands run.
bool CommandQueue::loadCommandXml(std::wstring source, std::wstring userTempRoot, std::wstring backupRoot) {
    m_commandDocument = std::make_shared<tinyxml2::XMLDocument>(true, tinyxml2::COLLAPSE_WHITESPACE);
    StatusXml& status = StatusXml::instance();

    bool parsed = false;
    if (useSharedMemory) {
        std::string text;
        {
            // The source is a segment name here and a file path in the other branch. The channel
            // lives only in this block, so it is gone before parsing starts; the parser works on
            // the copy in text.
            SharedMemoryChannel channel(toUtf8(source));
            if (channel.open() != 0) {
                status.reportError(100, L"INTERNAL ERROR!!!", exitCodeCommandSegmentNotOpened);
                return false;
            }
            if (channel.read(text) != 0) {
                status.reportError(100, L"INTERNAL ERROR!!!", exitCodeCommandSegmentNotRead);
                return false;
            }
        }
        parsed = parseXmlText(*m_commandDocument, text);
    } else {
        parsed = loadXmlFile(*m_commandDocument, source);
    }
    if (!parsed) {
        status.reportError(100, L"Command xml could not be read!", exitCodeCommandXmlUnreadable);
        return false;
    }

    tinyxml2::XMLElement* sequence = m_commandDocument->FirstChildElement("CommandSequence");
    if (sequence == nullptr) {
        status.reportError(100, L"The command sequence node from command xml couldn't be read!",
                           exitCodeCommandSequenceUnreadable);
        return false;
    }

    // The folder check is repeated per command because its last argument depends on the command's
    // name. A sequence without Command elements loads successfully with no records, and
    // runCommands then returns 0.
    for (tinyxml2::XMLElement* command = sequence->FirstChildElement("Command"); command != nullptr;
         command = command->NextSiblingElement("Command")) {
        const std::wstring name = fromUtf8(attributeText(command, "CommandName"));
        const bool moveFolder = name == L"MOVE_TEMP_FOLDER" || name == L"MOVE_BACKUP_FOLDER";
        if (!checkWorkFolders(userTempRoot, backupRoot, moveFolder))
            return false;
        logLine(L"Start reading " + name);
        if (!readCommand(command)) {
            logLine(L"Fail to read " + name);
            return false;
        }
        logLine(L"Readed OK " + name);
    }
    return true;
}

} // namespace ZorivanLorix
