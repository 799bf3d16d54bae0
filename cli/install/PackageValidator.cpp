#include "cli/install/PackageValidator.h"
#include "cli/core/ResultCodes.h"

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

PackageValidator::PackageValidator(ValidatedFileList& files) : m_files(files) {
    logLine(L"START validation!");
}

PackageValidator::~PackageValidator() {
    logLine(L"END validation!");
}

void PackageValidator::reportProgress(std::size_t number) {
    const std::size_t count = m_files.size();
    const int percent = count == 0 ? 0 : static_cast<int>(number * 100 / count);
    StatusXml& status = StatusXml::instance();
    status.setStatus(statHaskValidation);
    status.addDescriptionNumber(percent);
    status.addDescription(std::wstring());
    status.addDescriptionNumber(percent);
    status.addDescription(std::wstring());
    status.reportStatus();
}

int PackageValidator::validateFile(ValidatedFile& file) {
    const std::wstring devicePath = file.targetRoot + L"/" + file.clientPath;
    // Records come from the installer, which only extracts below the storage root; one that does not
    // stay there is treated like a missing file rather than read from elsewhere.
    const bool confined = isConfinedRelativePath(file.clientPath);
    // Read first: only a file that gives no digest is looked for (one look less per installed file).
    const std::wstring digest = confined ? md5OfFile(devicePath) : std::wstring();
    if (!confined || (digest.empty() && !File_platformIndependent(devicePath, false).exists())) {
        const bool rootThere = Directory_new(file.targetRoot).exists();
        const std::wstring shown = backslashes(devicePath);
        if (rootThere)
            StatusXml::instance().reportError(100, L"File not exists" + shown, exitCodeValidationFileMissing);
        else
            StatusXml::instance().reportError(
                100, L"Your device seems to be disconnected. Lorix was not able to access file: " + shown,
                exitCodeValidationFileNotAccessible);
        return -1;
    }

    const std::wstring deviceMd5 = toUpperAscii(digest);
    const std::wstring expected = toUpperAscii(file.expectedMd5);
    if (!expected.empty() && expected == deviceMd5)
        return 0;

    file.deviceMd5 = deviceMd5;
    m_installDescriptionProblems.push_back(file);

    const std::wstring client = forwardSlashes(file.clientPath);
    const std::size_t slash = client.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? client : client.substr(slash + 1);
    std::wstring entry = file.archiveEntry;
    const std::wstring extracted = extractPackage(file.packagePath, entry, tempFolder(), name, nullptr);
    File_platformIndependent copy(extracted, false);
    if (extracted.empty() || !copy.exists())
        return -1;

    const std::wstring packageMd5 = toUpperAscii(md5OfFile(extracted));
    if (packageMd5 != deviceMd5) {
        file.expectedMd5 = packageMd5;
        file.deviceMd5 = deviceMd5;
        m_corruptFiles.push_back(file);
    }
    copy.remove();
    return 0;
}

int PackageValidator::validatePackageFiles() {
    m_corruptFiles.clear();
    m_installDescriptionProblems.clear();
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        reportProgress(i + 1);
        if (validateFile(m_files[i]) == -1)
            return filesUnreadable;
        StatusXml& status = StatusXml::instance();
        status.checkAbortRequest();
        if (status.abortRequested()) {
            status.reportCode(statAbort, exitCodeAborted);
            return aborted;
        }
    }
    if (!m_installDescriptionProblems.empty()) {
        logLine(L"!!!Install xml problems: " +
                formatInt(static_cast<int>(m_installDescriptionProblems.size())) +
                L" md5 missing or not agree from install xml! Files: ");
        for (const ValidatedFile& file : m_installDescriptionProblems) {
            logLine(L"File: " + file.targetRoot + L"/" + file.clientPath);
            logLine(L"Install xml md5: " + file.expectedMd5);
            logLine(L"Device md5: " + file.deviceMd5);
        }
    }
    return m_corruptFiles.empty() ? noFileCorrupt : filesCorrupt;
}

std::wstring logCorruptFiles(const std::vector<ValidatedFile>& corrupt) {
    logLine(L"!!!VALIDATION PHASE: " + formatInt(static_cast<int>(corrupt.size())) +
            L" md5 not match! Files: ");
    std::wstring names;
    for (const ValidatedFile& file : corrupt) {
        const std::wstring path = file.targetRoot + L"/" + file.clientPath;
        logLine(L"File: " + path);
        logLine(L"Local md5: " + file.expectedMd5);
        logLine(L"Device md5: " + file.deviceMd5);
        names += (names.empty() ? L"" : L"; ") + path;
    }
    return names;
}

} // namespace ZorivanLorix
