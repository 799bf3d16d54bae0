/*
 * Compares every file of an installation's list with its expected digest and sorts the outcome
 * into two lists of positions, corrupt files and description problems. validatePackageFiles walks
 * the list and has validateFile judge each entry; the package's copy is digested only where the
 * description's digest does not settle the matter. Digests found on the way are noted in the
 * caller's list, from which the log and corruptFiles later take their texts. So corruptFiles has
 * something to answer only after validatePackageFiles has run.
 */
#include "cli/install/PackageValidator.h"
#include "cli/core/ResultCodes.h"

#include <cstdint>
#include <string>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

std::wstring backslashes(std::wstring text) {
    toBackslashes(text);
    return text;
}

} // namespace

PackageValidator::PackageValidator(ValidatedFileList& files, InstallRun* run) : m_files(files), m_run(run) {
    logLine(L"START validation!");
}

PackageValidator::~PackageValidator() {
    logLine(L"END validation!");
}

void PackageValidator::reportProgress(std::size_t number) {
    const std::size_t count = m_files.size();
    // The number counts from 1 and the division rounds down: file 3 of 8 gives 300 / 8 = 37, and
    // the last file gives 100.
    const int percent = count == 0 ? 0 : static_cast<int>(number * 100 / count);
    StatusXml& status = StatusXml::instance();
    status.setStatus(statHaskValidation);
    status.addDescriptionNumber(percent);
    status.addDescription(std::wstring());
    status.addDescriptionNumber(percent);
    status.addDescription(std::wstring());
    status.reportStatus();
}

namespace {

// The report of a listed file that is not on the device: missing, or its storage gone.
void reportMissingFile(const std::wstring& targetRoot, const std::wstring& devicePath) {
    const std::wstring shown = backslashes(devicePath);
    // The storage root tells the two cases apart: while it exists only the file is gone, otherwise
    // the whole device is taken as disconnected.
    if (Directory_new(targetRoot).exists())
        StatusXml::instance().reportError(100, L"File not exists" + shown, exitCodeValidationFileMissing);
    else
        StatusXml::instance().reportError(
            100, L"Your device seems to be disconnected. Lorix was not able to access file: " + shown,
            exitCodeValidationFileNotAccessible);
}

} // namespace

std::wstring PackageValidator::packageMd5(std::size_t index, const std::wstring& client) {
    // The package's copy is read as its extraction to the working folder would read it, and digested as
    // it comes: writing it there, reading it back and removing it cost more than the check itself.
    const std::size_t slash = client.rfind(L'/');
    // Only the last part of the path is the name: "maps/eu/a.img" gives "a.img", and a path
    // without a slash is used whole.
    const std::wstring name = slash == std::wstring::npos ? client : client.substr(slash + 1);
    const PackageEntryRequest packageCopy{m_files.packagePath(index), m_files.archiveEntry(index),
                                          tempFolder(), name, EntryChecks()};
    setup2::MD5 md5;
    md5.init();
    const auto digest = [&md5](const unsigned char* bytes, std::size_t count) {
        md5.update(bytes, static_cast<std::uint32_t>(count));
    };
    if (!readPackageEntry(packageCopy, digest, m_run))
        return std::wstring();
    const std::string hex = md5.hexDigest();
    // Hex digits are plain ASCII, so widening them one by one keeps the text exact.
    return std::wstring(hex.begin(), hex.end());
}

// Answers -1 when the file is missing or its package copy cannot be read, which ends the whole
// validation. A corrupt file still answers 0: it is only put on the list, so that the files after
// it are checked too.
int PackageValidator::validateFile(std::size_t index) {
    const std::wstring client = m_files.clientPath(index);
    const std::wstring devicePath = m_files.devicePath(index);
    // Records come from the installer, which only extracts below the storage root; one that does not
    // stay there is treated like a missing file rather than read from elsewhere.
    const bool confined = isConfinedRelativePath(client);
    // Read first: only a file that gives no digest is looked for (one look less per installed file).
    const std::wstring digest = confined ? md5OfFile(devicePath) : std::wstring();
    // A file that exists but gives no digest goes on with an empty one. That matches no package
    // digest, so the file ends up among the corrupt ones.
    if (!confined || (digest.empty() && !File_platformIndependent(devicePath, false).exists())) {
        reportMissingFile(m_files.targetRoot(index), devicePath);
        return -1;
    }

    const std::wstring deviceMd5 = toUpperAscii(digest);
    const std::wstring expected = toUpperAscii(m_files.descriptionMd5(index));
    // Without the test for an empty text, a description without a digest would agree with a device
    // file that could not be read, both being empty.
    if (!expected.empty() && expected == deviceMd5)
        return 0;

    m_files.noteDeviceMd5(index, deviceMd5);
    m_installDescriptionProblems.push_back(index);
    const std::wstring packageMd5 = this->packageMd5(index, client);
    if (packageMd5.empty())
        return -1;
    // The package has the last word: a device copy that agrees with it is sound, and only the
    // description's digest was wrong. The package digest is noted for corrupt files alone.
    if (packageMd5 != deviceMd5) {
        m_files.notePackageMd5(index, packageMd5);
        m_corruptFiles.push_back(index);
    }
    return 0;
}

int PackageValidator::validatePackageFiles() {
    // Both lists start empty, so a second run does not count the files of the first again.
    m_corruptFiles.clear();
    m_installDescriptionProblems.clear();
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        reportProgress(i + 1);
        // The first unreadable file ends the run; the description problems gathered until then are
        // not logged.
        if (validateFile(i) == -1)
            return filesUnreadable;
        StatusXml& status = StatusXml::instance();
        // The request is looked at after each file, the last one included, so an abort wins over
        // corrupt files already found.
        status.checkAbortRequest();
        if (status.abortRequested()) {
            status.reportCode(statAbort, exitCodeAborted);
            return aborted;
        }
    }
    logInstallDescriptionProblems();
    return m_corruptFiles.empty() ? noFileCorrupt : filesCorrupt;
}

void PackageValidator::logInstallDescriptionProblems() const {
    if (m_installDescriptionProblems.empty())
        return;
    logLine(L"!!!Install xml problems: " + formatInt(static_cast<int>(m_installDescriptionProblems.size())) +
            L" md5 missing or not agree from install xml! Files: ");
    for (const std::size_t index : m_installDescriptionProblems) {
        logLine(L"File: " + m_files.devicePath(index));
        logLine(L"Install xml md5: " + m_files.descriptionMd5(index));
        logLine(L"Device md5: " + m_files.deviceMd5(index));
    }
}

std::vector<ValidatedFile> PackageValidator::corruptFiles() const {
    std::vector<ValidatedFile> corrupt;
    corrupt.reserve(m_corruptFiles.size());
    for (const std::size_t index : m_corruptFiles)
        corrupt.push_back(m_files[index]);
    return corrupt;
}

std::wstring logCorruptFiles(const std::vector<ValidatedFile>& corrupt) {
    logLine(L"!!!VALIDATION PHASE: " + formatInt(static_cast<int>(corrupt.size())) +
            L" md5 not match! Files: ");
    std::wstring names;
    for (const ValidatedFile& file : corrupt) {
        const std::wstring path = joinDevicePath(file.targetRoot, file.clientPath, PathJoin::slash);
        logLine(L"File: " + path);
        logLine(L"Local md5: " + file.expectedMd5);
        logLine(L"Device md5: " + file.deviceMd5);
        // The separator goes before each path but the first, so two files give "a; b" and an empty
        // list gives an empty text.
        names += (names.empty() ? L"" : L"; ") + path;
    }
    return names;
}

} // namespace ZorivanLorix
