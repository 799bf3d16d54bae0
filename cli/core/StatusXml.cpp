#include "cli/core/StatusXml.h"
#include "cli/core/Constants.h"

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// A text as the status carries it, read alike by every reader. A control character (U+0000 to U+001F) is
// one that no XML document may hold or that a reader takes otherwise (a carriage return reads as a line
// end, a tab or a line end in an attribute as a blank): it shows as its control picture (U+2400 + its
// value, U+2409 for a tab), so that a file name that holds one is still told apart from its neighbours and
// found by the user. U+FFFE and U+FFFF, which have no picture, show as U+FFFD. Written raw, any of them would
// leave the whole status unreadable to the GUI.
std::string statusText(std::wstring text) {
    for (wchar_t& c : text) {
        const auto value = static_cast<std::uint32_t>(c);
        if (value < 0x20)
            c = static_cast<wchar_t>(0x2400 + value);
        else if (value == 0xFFFE || value == 0xFFFF)
            c = L'\uFFFD';
    }
    return toUtf8(text);
}
std::unique_ptr<StatusXml>& statusSlot() {
    static std::unique_ptr<StatusXml> status;
    return status;
}

// The number of the first end signal that came, 0 while none did. Written by the handler only.
volatile sig_atomic_t endSignal = 0;

void onEndSignal(int number) {
    if (endSignal == 0)
        endSignal = number;
}

bool isFinal(int status) {
    return status == statErrorOccured || status == statAbort || status == statSuccess ||
           status == statNotEnoughSpace || status == statFitsToTarget || status == statConnectionLost;
}

bool isTimed(int status) {
    const bool untimed = (status >= 0 && status <= 6) || (status >= 12 && status <= 15) || status == 17;
    return !untimed;
}

const int kTimedStoreAttempts = 5;

std::uint32_t (*g_fileReportClock)() = nullptr;

std::uint32_t fileReportNow() {
    return g_fileReportClock ? g_fileReportClock() : platform::tickCount();
}
} // namespace

void StatusXml::setFileReportClockForTests(std::uint32_t (*clock)()) {
    g_fileReportClock = clock;
}

StatusXml& StatusXml::instance() {
    std::unique_ptr<StatusXml>& status = statusSlot();
    if (!status)
        status.reset(new StatusXml());
    return *status;
}

void StatusXml::resetForTests() {
    statusSlot().reset();
}

StatusXml::StatusXml() {
    init();
}

StatusXml::~StatusXml() {
    m_descriptions.clear();
    m_values.clear();
    if (m_abortFolderSeen >= 0)
        ::close(m_abortFolderSeen);
}

void StatusXml::init() {
    std::wstring fileName = exeFileName(L"\\");
    const std::size_t dot = fileName.rfind(L'.');
    if (dot != std::wstring::npos)
        fileName = fileName.substr(0, dot);
    m_name = fileName;
}

bool StatusXml::isGuiRunning() {
    return isProcessRunning(guiProgramFileName);
}

void StatusXml::setStatus(int status) {
    m_status = status;
}

void StatusXml::addDescription(const std::wstring& text) {
    m_descriptions.emplace_back(text, std::wstring());
}

void StatusXml::addDescriptionNumber(int number) {
    m_descriptions.emplace_back(formatInt(number), std::wstring());
}

void StatusXml::addDescriptionWithAttribute(const std::wstring& text, const std::wstring& attribute) {
    m_descriptions.emplace_back(text, attribute);
}

void StatusXml::setStatusValue(const std::wstring& key, const std::wstring& value) {
    m_values.emplace(key, value); // keeps the first value of a key
}

std::wstring StatusXml::statusFilePath() const {
    return workFolderPath() + L"/" + statusFilePrefix + m_name + L".xml";
}

std::wstring StatusXml::abortFilePath() const {
    return workFolderPath() + L"/" + statusFilePrefix + m_name + L"_abort.xml";
}

void StatusXml::clear() {
    m_descriptions.clear();
    m_values.clear();
}

bool StatusXml::storeInFile(const std::string& text) {
    const std::wstring path = statusFilePath();
    // Written under a passing name beside the file and put in its place in one step: whoever reads the
    // file between two reports finds the one or the other, whole.
    const std::wstring passing = path + partFileSuffix;
    const std::string native = nativePath(path);
    const std::string nativePassing = nativePath(passing);
    if (native.empty() || nativePassing.empty() || !isTrustedWorkPath(nativePath(workFolderPath())) ||
        !isTrustedWorkPath(native) || !isTrustedWorkPath(nativePassing))
        return false;
    if (!saveXmlText(text.data(), text.size(), passing) ||
        !replaceFileByRename(passing, path, OldTarget::KeptWorkCopy))
        return false;
    m_fileWritten = true;
    m_fileWrittenAt = fileReportNow();
    return true;
}

void StatusXml::writeKeptReport() {
    if (m_keptReport.empty())
        return;
    const std::string text = std::move(m_keptReport);
    m_keptReport.clear();
    storeInFile(text);
}

bool StatusXml::reportStatus() {
    BackendLogger& logger = BackendLogger::instance();
    if (m_status != m_lastLoggedStatus) {
        logger.log(L"Status changed: " + statusName(m_status));
        m_lastLoggedStatus = m_status;
    }
    const bool final = isFinal(m_status);
    if (final)
        logger.log(L"Exit status reported: " + formatInt(m_status));

    tinyxml2::XMLDocument document;
    addUtf8Declaration(document);
    tinyxml2::XMLElement* root = document.NewElement(toUtf8(m_name).c_str());
    document.InsertEndChild(root);
    root->InsertNewChildElement("stat")->SetText(toUtf8(formatInt(m_status)).c_str());
    for (std::size_t i = 0; i < m_descriptions.size(); ++i) {
        const std::string index = toUtf8(formatInt(static_cast<int>(i)));
        tinyxml2::XMLElement* element = root->InsertNewChildElement(("description" + index).c_str());
        element->SetText(statusText(m_descriptions[i].first).c_str());
        if (!m_descriptions[i].second.empty())
            element->SetAttribute(("attribute" + index).c_str(),
                                  statusText(m_descriptions[i].second).c_str());
        if (final)
            logger.log(m_descriptions[i].first);
    }
    for (const auto& value : m_values) {
        root->InsertNewChildElement(toUtf8(value.first).c_str())->SetText(statusText(value.second).c_str());
        if (final)
            logger.log(value.first + L": " + value.second);
    }
    if (m_serialNumber != 0)
        root->InsertNewChildElement("serialNumber")->SetText(toUtf8(formatInt64(m_serialNumber)).c_str());

    if (!isTimed(m_status)) {
        clear();
        if (useSharedMemory)
            return writeXmlToSharedMemory(document);
        // A progress report that comes sooner than the file's rate waits for the next one due; the newest
        // kept one is written then.
        std::string text = printXml(document);
        if (m_fileWritten && fileReportNow() - m_fileWrittenAt < kFileReportMilliseconds) {
            m_keptReport = std::move(text);
            return true;
        }
        m_keptReport.clear();
        return storeInFile(text);
    }

    const std::int64_t seconds = static_cast<std::int64_t>(std::time(nullptr)) - m_startTime;
    root->InsertNewChildElement(executionTimeElement)->SetText(toUtf8(formatInt64(seconds)).c_str());
    if (final)
        logger.log(L"Backend execution time: " + formatInt64(seconds));
    // This report is newer than any kept one, and is written at once.
    m_keptReport.clear();
    const std::string text = useSharedMemory ? std::string() : printXml(document);
    for (int attempt = 0; attempt < kTimedStoreAttempts; ++attempt) {
        if (useSharedMemory ? writeXmlToSharedMemory(document) : storeInFile(text)) {
            clear();
            return true;
        }
        logger.log(L"Atempt to save fail! Go to sleep 10 ms and retry!");
        platform::sleepMilliseconds(10);
    }
    clear();
    return false;
}

void StatusXml::takeEndSignalsAsAbort() {
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // The calls the signal interrupts go on as if it had not come; the next one has the default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
}

bool StatusXml::endSignalled() {
    static bool logged = false;
    if (endSignal == 0)
        return false;
    if (!logged)
        logLine(L"Abort asked for by signal " + formatInt(endSignal));
    logged = true;
    return true;
}

bool StatusXml::abortFileStands() {
    // A copy looks after every chunk of every file: the request file's place is worked out again when the
    // temp folder or the run's name changed or a moment has passed (as the platform layer keeps its own
    // looks), and in between the look is one system call, in the folder held open.
    constexpr std::uint32_t kReuseMilliseconds = 1000;
    const std::uint32_t now = platform::tickCount();
    const std::string temp = platform::tempFolder();
    if (temp != m_abortTempSeen || m_name != m_abortNameSeen || m_abortNativeSeen.empty() ||
        now - m_abortPathSeenAt >= kReuseMilliseconds) {
        m_abortTempSeen = temp;
        m_abortNameSeen = m_name;
        m_abortPathSeenAt = now;
        m_abortNativeSeen = nativePath(abortFilePath());
        if (m_abortFolderSeen >= 0)
            ::close(m_abortFolderSeen);
        m_abortFolderSeen = -1;
        const std::size_t slash = m_abortNativeSeen.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            m_abortFolderSeen =
                ::open(m_abortNativeSeen.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_abortLeafSeen = m_abortNativeSeen.substr(slash + 1);
        }
    }
    struct stat info {};
    if (m_abortFolderSeen >= 0)
        return ::fstatat(m_abortFolderSeen, m_abortLeafSeen.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    return !m_abortNativeSeen.empty() && ::lstat(m_abortNativeSeen.c_str(), &info) == 0;
}

void StatusXml::checkAbortRequest() {
    // The long loops look here between their steps: a kept report that has come due is written.
    if (!m_keptReport.empty() && fileReportNow() - m_fileWrittenAt >= kFileReportMilliseconds)
        writeKeptReport();
    if (endSignalled()) {
        m_abortRequested = true;
        return;
    }
    // Nearly every check finds no request: one look for the file comes before the trust checks.
    if (!abortFileStands())
        return;
    const std::wstring path = abortFilePath();
    const std::string native = m_abortNativeSeen;
    // A work folder or request file planted by someone else is not the GUI's request.
    if (!isTrustedWorkPath(nativePath(workFolderPath())) || !isTrustedWorkPath(native))
        return;
    File_platformIndependent file(path, false);
    if (!file.exists())
        return;
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, path))
        return; // maybe still being written: read again at the next check
    if (tinyxml2::XMLElement* sequence = document.FirstChildElement("lorixCLIAbortSequence")) {
        std::string flag;
        queryXmlText(sequence, "lorixCLIAbortSequence/Command/abortFlag", flag);
        m_abortRequested = fromUtf8(flag) == L"true";
    }
    if (file.exists())
        file.remove();
}

std::wstring StatusXml::statusName(int status) {
    static const wchar_t* const names[] = {
        L"statInvalid",
        L"statPreparing",
        L"statDownloadInProgress",
        L"statExtractInProgress",
        L"statInstalllnProgress",
        L"statBackupInProgress",
        L"statRestoreInProgress",
        L"statDeleteInProgress",
        L"statErrorOccured",
        L"statAbort",
        L"statSuccess",
        L"statNotEnoughSpace",
        L"statFitsToTarget",
        L"statMoveBackupFolderInProgress",
        L"statConvertBackupInProgress",
        L"statImportKmlInProgress",
        L"statExportKmlInProgress",
        L"statConnectionLost",
        L"statHaskValidation",
    };
    if (status < -1 || status > 17)
        return std::wstring();
    return names[status + 1];
}

StatusDescription::StatusDescription(int number) : text(formatInt(number)) {}

StatusValues placeValues(const std::wstring& path) {
    if (path.empty())
        return {};
    return {{pathKey, path}, {driveKey, driveOfPath(path)}};
}

bool StatusXml::reportFailure(const std::vector<StatusDescription>& descriptions, int exitCode,
                              const StatusValues& values, int status) {
    setStatus(status);
    for (const StatusDescription& description : descriptions)
        addDescription(description.text);
    setStatusValue(exitCodeKey, formatInt(exitCode));
    for (const auto& value : values)
        setStatusValue(value.first, value.second);
    return reportStatus();
}

bool StatusXml::reportCode(int status, int exitCode) {
    setStatus(status);
    setStatusValue(exitCodeKey, formatInt(exitCode));
    return reportStatus();
}

} // namespace ZorivanLorix
