#include "cli/core/StatusXml.h"
#include "cli/core/Constants.h"

#include <memory>
#include <sys/stat.h>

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
std::unique_ptr<StatusXml>& statusSlot() {
    static std::unique_ptr<StatusXml> status;
    return status;
}

bool isFinal(int status) {
    return status == statErrorOccured || status == statAbort || status == statSuccess ||
           status == statNotEnoughSpace || status == statFitsToTarget || status == statConnectionLost;
}

bool isTimed(int status) {
    const bool untimed = (status >= 0 && status <= 6) || (status >= 12 && status <= 15) || status == 17;
    return !untimed;
}

// The GUI's process image name on this system.
const int kTimedStoreAttempts = 5;
} // namespace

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

namespace {
bool storeStatusDocument(tinyxml2::XMLDocument& document, const std::wstring& statusFilePath) {
    if (useSharedMemory)
        return writeXmlToSharedMemory(document);
    const std::string native = nativePath(statusFilePath);
    if (native.empty() || !isTrustedWorkPath(nativePath(workFolderPath())) || !isTrustedWorkPath(native))
        return false;
    return saveXmlFile(document, statusFilePath);
}
} // namespace

bool StatusXml::reportStatus() {
    BackendLogger& logger = BackendLogger::instance();
    if (m_status != m_lastLoggedStatus) {
        logger.log(L"Status changed: " + statusName(m_status));
        m_lastLoggedStatus = m_status;
    }
    // Only file mode stores the document under a path.
    const std::wstring filePath = useSharedMemory ? std::wstring() : statusFilePath();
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
        element->SetText(toUtf8(m_descriptions[i].first).c_str());
        if (!m_descriptions[i].second.empty())
            element->SetAttribute(("attribute" + index).c_str(), toUtf8(m_descriptions[i].second).c_str());
        if (final)
            logger.log(m_descriptions[i].first);
    }
    for (const auto& value : m_values) {
        root->InsertNewChildElement(toUtf8(value.first).c_str())->SetText(toUtf8(value.second).c_str());
        if (final)
            logger.log(value.first + L": " + value.second);
    }
    if (m_serialNumber != 0)
        root->InsertNewChildElement("serialNumber")->SetText(toUtf8(formatInt64(m_serialNumber)).c_str());

    if (!isTimed(m_status)) {
        const bool stored = storeStatusDocument(document, filePath);
        clear();
        return stored;
    }

    const std::int64_t seconds = static_cast<std::int64_t>(std::time(nullptr)) - m_startTime;
    root->InsertNewChildElement(executionTimeElement)->SetText(toUtf8(formatInt64(seconds)).c_str());
    if (final)
        logger.log(L"Backend execution time: " + formatInt64(seconds));
    for (int attempt = 0; attempt < kTimedStoreAttempts; ++attempt) {
        if (storeStatusDocument(document, filePath)) {
            clear();
            return true;
        }
        logger.log(L"Atempt to save fail! Go to sleep 10 ms and retry!");
        platform::sleepMilliseconds(10);
    }
    clear();
    return false;
}

void StatusXml::checkAbortRequest() {
    const std::wstring path = abortFilePath();
    // A copy looks after every chunk of every file: the request file's native place is worked out again
    // when its path changed or a moment has passed, as the platform layer keeps its own looks.
    constexpr std::uint32_t kReuseMilliseconds = 1000;
    const std::uint32_t now = platform::tickCount();
    if (path != m_abortPathSeen || m_abortNativeSeen.empty() ||
        now - m_abortPathSeenAt >= kReuseMilliseconds) {
        m_abortNativeSeen = nativePath(path);
        m_abortPathSeen = path;
        m_abortPathSeenAt = now;
    }
    const std::string native = m_abortNativeSeen;
    // Nearly every check finds no request: one look for the file comes before the trust checks.
    struct stat info {};
    if (native.empty() || ::lstat(native.c_str(), &info) != 0)
        return;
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
