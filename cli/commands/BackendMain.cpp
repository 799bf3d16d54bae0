#include "cli/commands/BackendMain.h"

#include <cstdlib>
#include <ctime>
#include <exception>

#include "cli/commands/CommandQueue.h"
#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

const unsigned kFailCriticalErrors = 0x0001;
const std::uint32_t kKeepAwakeWithAwayMode = 0x80000041;
const std::uint32_t kKeepAwake = 0x80000001;
const std::uint32_t kReleaseKeepAwake = 0x80000000;

void showWrongParameters() {
    platform::showErrorBox(toUtf8(registryCompany()), "Wrong parameters.");
}

// Base64, UTF-8, outer quotes and blanks off. Long PC paths are normal, so the decoded text has no
// fixed size limit.
bool decodeArgumentText(const std::string& argument, std::wstring& text) {
    std::vector<unsigned char> bytes;
    int count = 0;
    base64Decode(argument, bytes, count);
    if (count <= 0)
        return false;
    text = fromUtf8(std::string(bytes.begin(), bytes.begin() + count));
    if (text.empty())
        return false;
    text = trimQuotes(text);
    return !text.empty();
}

bool splitFields(const std::wstring& text, std::vector<std::wstring>& fields) {
    fields.clear();
    const int count = splitString(text, L'|', fields);
    return count == 3 || count == 4;
}

std::wstring programFileNameOf(const char* argv0) {
    const std::wstring path = fromUtf8Chars(argv0);
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Shared-memory mode when the segment opens; file mode when it does not but a file of that path exists;
// otherwise shared-memory mode stays and loading the command document reports the failure.
void probeChannel(const std::wstring& source) {
    SharedMemoryChannel probe(workFolderName);
    if (probe.open() == 0)
        return;
    File_platformIndependent file(source, false);
    if (file.exists()) {
        useSharedMemory = false;
        workFolderName = fileModeWorkFolderName;
    }
}

int run(int argc, char** argv) {
    platform::setErrorMode(kFailCriticalErrors);
    StatusXml::takeEndSignalsAsAbort();
    if (argc < 2) {
        showWrongParameters();
        return -1;
    }
    std::wstring text;
    if (!decodeArgumentText(argv[argc - 1], text)) {
        showWrongParameters();
        return -1;
    }
    programFileName = programFileNameOf(argv[0]);
    StatusXml::instance().setStartTime(static_cast<std::int64_t>(std::time(nullptr)));

    std::vector<std::wstring> fields;
    if (!splitFields(text, fields)) {
        showWrongParameters();
        return -1;
    }
    BackendLogger& logger = BackendLogger::instance(fields.size() == 4 ? fields[3] : std::wstring());
    if (logger.enabled()) {
        logger.log(L"Backend started! ");
        logger.log(L"Command line arguments: ");
        for (int i = 0; i < argc; ++i)
            logger.log(fromUtf8Chars(argv[i]));
        logger.log(L"Encoded arguments: ");
        for (const std::wstring& field : fields)
            logger.log(field);
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    workFolderName = toUtf8(fields[0]);
    probeChannel(fields[0]);

    if (platform::setExecutionState(kKeepAwakeWithAwayMode) == 0)
        platform::setExecutionState(kKeepAwake);

    // The queue lives to the end of this function: its destruction, after the finish entry, removes the
    // pending-action file from the device. An abrupt end of the process never gets there and leaves it.
    CommandQueue queue;
    int exitCode = -1;
    if (queue.loadCommandXml(fields[0], fields[1], fields[2]))
        exitCode = queue.runCommands();
    if (!queue.keepIndicatorFileOfUnfinishedChange())
        exitCode = -1;

    platform::setExecutionState(kReleaseKeepAwake);
    logger.log(L"Backend finish!");
    return exitCode;
}

} // namespace

bool decodeBackendArgument(const std::string& argument, std::vector<std::wstring>& fields) {
    std::wstring text;
    fields.clear();
    return decodeArgumentText(argument, text) && splitFields(text, fields);
}

int backendMain(int argc, char** argv) {
    int exitCode = -1;
    try {
        exitCode = run(argc, argv);
    } catch (const std::exception& error) {
        // Nothing below is meant to throw; should it happen, the run ends as a failure, not a crash.
        logLine(L"Unexpected failure: " + fromUtf8(error.what()));
    } catch (...) {
        logLine(L"Unexpected failure!");
    }
    // The run's last report stands in file mode's status file, whatever its rate kept back.
    StatusXml::instance().writeKeptReport();
    return exitCode;
}

} // namespace ZorivanLorix
