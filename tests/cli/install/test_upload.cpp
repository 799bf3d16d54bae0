// The report upload: the transport against the local upload server (what is sent under which name,
// what is deleted, what a refused or failed transfer keeps), the choice of the settings list and the
// collection of the device's files.

#include "PackageTestSupport.h"
#include "test_upload_support.h"

#include <set>

#include "cli/core/CommandRecord.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/DeviceSoftwareInfo.h"
#include "cli/install/CurlUploader.h"
#include "cli/install/DeviceReportUpload.h"

using namespace ZorivanLorix;
using namespace packagetest;
using namespace uploadtest;

namespace {

void clearProxyVariables() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy",
                             "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}

class UploadTest : public PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        clearProxyVariables();
        received = root / "received";
        serverLog = root / "upload.log";
    }

    void startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--root", received.string(), "--log", serverLog.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.start("upload_server.py", arguments));
    }
    std::wstring address() const { return fromUtf8(server.address("/reports")); }

    // A file on drive E (its drive path) with this content.
    std::wstring deviceFile(const std::string& relative, const std::string& content) {
        writeFile(device / relative, content);
        return L"E:/" + fromUtf8(relative);
    }
    bool onDevice(const std::string& relative) const { return fs::exists(device / relative); }

    // What the server stored under the name that ends with "__" + name.
    std::string receivedContent(const std::string& name) const {
        if (!fs::exists(received))
            return std::string();
        for (const auto& entry : fs::directory_iterator(received)) {
            if (afterUniquePrefix(entry.path().filename().string()) == name)
                return readFile(entry.path());
        }
        return std::string();
    }

    fs::path received;
    fs::path serverLog;
    LocalServer server;
};

TEST_F(UploadTest, UploaderRefusesWhatItCannotServe) {
    startServer();
    CurlUploader notReady;
    EXPECT_EQ(notReady.addFile(deviceFile("a.txt", "a"), L"0", L""), 1);
    EXPECT_EQ(notReady.uploadAll(), 1);

    struct Case {
        const char* what;
        std::wstring address;
    };
    const std::wstring closed = L"http://127.0.0.1:" + std::to_wstring(closedPort()) + L"/reports";
    const Case cases[] = {
        {"empty address", L""},
        {"nothing listens", closed},
        {"local files are no upload target", L"file://" + fromUtf8(root.string())},
        {"nor other schemes", L"dict://127.0.0.1:" + std::to_wstring(server.port()) + L"/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurlUploader uploader;
        EXPECT_EQ(uploader.init(c.address), 1);
        EXPECT_FALSE(uploader.initialised());
    }

    CurlUploader twice;
    ASSERT_EQ(twice.init(address()), 0);
    EXPECT_EQ(twice.init(address()), -1);
    EXPECT_EQ(twice.addFile(L"", L"0", L""), -1);
    EXPECT_EQ(twice.addFile(L"E:/missing.txt", L"0", L""), -1);
    EXPECT_EQ(twice.uploadAll(), 0); // nothing queued
}

TEST_F(UploadTest, ProbeCountsAnyAnswerOfTheServer) {
    startServer({"--probe-status", "404"});
    CurlUploader uploader;
    EXPECT_EQ(uploader.init(address()), 0);
}

TEST_F(UploadTest, SendsEachFileUnderAUniqueNameAndDeletesOnlyThoseThatMayGo) {
    startServer();
    CurlUploader uploader;
    ASSERT_EQ(uploader.init(address()), 0);
    struct Item {
        std::string relative;
        std::wstring keep;
        bool staysAfterUpload;
    };
    const Item items[] = {
        {"ZORIVAN/Dat/BT.dat", L"0", false},         {"ZORIVAN/Dat/QX.dat", L"1", true},
        {"ZORIVAN/Dat/keepword.dat", L"true", true}, {"ZORIVAN/Dat/emptykeep.dat", L"", true},
        {"ZORIVAN/Other/BT.dat", L"0", false}, // same name, other folder: a file of its own
    };
    for (const Item& item : items)
        ASSERT_EQ(uploader.addFile(deviceFile(item.relative, "bytes of " + item.relative), item.keep, L""),
                  0);
    // The same path again keeps its first entry.
    ASSERT_EQ(uploader.addFile(L"E:/ZORIVAN/Dat/BT.dat", L"1", L""), 0);
    EXPECT_EQ(uploader.entries().size(), 5u);

    ASSERT_EQ(uploader.uploadAll(), 0);
    for (const Item& item : items) {
        SCOPED_TRACE(item.relative);
        EXPECT_EQ(onDevice(item.relative), item.staysAfterUpload);
    }
    std::vector<std::string> names = deliveredNames(serverLog.string());
    std::multiset<std::string> delivered(names.begin(), names.end());
    EXPECT_EQ(delivered,
              (std::multiset<std::string>{"BT.dat", "BT.dat", "QX.dat", "keepword.dat", "emptykeep.dat"}));
    // Every upload has a name of its own, so the two BT.dat files are both there.
    std::set<std::string> remoteNames;
    for (const UploadRequest& request : uploadRequests(serverLog.string()))
        if (request.method == "PUT")
            remoteNames.insert(request.name);
    EXPECT_EQ(remoteNames.size(), 5u);
    EXPECT_EQ(receivedContent("QX.dat"), "bytes of ZORIVAN/Dat/QX.dat");
}

TEST_F(UploadTest, RemoteNameIsEncodedAndCarriesNoLocalFolder) {
    startServer();
    CurlUploader uploader;
    ASSERT_EQ(uploader.init(address()), 0);
    const std::string odd = "report #1 100%?&x=y.txt";
    ASSERT_EQ(uploader.addFile(deviceFile("ZORIVAN/Dat/" + odd, "odd"), L"1", L""), 0);
    ASSERT_EQ(uploader.uploadAll(), 0);
    std::vector<UploadRequest> requests = uploadRequests(serverLog.string());
    ASSERT_EQ(requests.size(), 2u); // the probe, then the file
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(afterUniquePrefix(requests[1].name), odd);
    EXPECT_EQ(requests[1].target.rfind("/reports/", 0), 0u) << requests[1].target;
    EXPECT_EQ(receivedContent(odd), "odd");

    // A folder listing joins with "\": still only the file name travels.
    EXPECT_EQ(remoteFileName(L"E:/ZORIVAN/ErrorReporter\\crash 1.log", L"123"), "123__crash%201.log");
    EXPECT_EQ(remoteFileName(L"E:\\ZORIVAN\\x.log", L"-5"), "-5__x.log");
}

TEST_F(UploadTest, RefusedUploadStopsTheRunAndKeepsTheFiles) {
    // Sent in path order: a, b, c (refused), d, e.
    startServer({"--fail-name", "c.txt"});
    CurlUploader uploader;
    ASSERT_EQ(uploader.init(address()), 0);
    for (const char* name : {"e.txt", "d.txt", "c.txt", "b.txt", "a.txt"})
        ASSERT_EQ(uploader.addFile(deviceFile(std::string("R/") + name, name), L"0", L""), 0);
    EXPECT_EQ(uploader.uploadAll(), -1);
    EXPECT_FALSE(onDevice("R/a.txt"));
    EXPECT_FALSE(onDevice("R/b.txt"));
    for (const char* kept : {"R/c.txt", "R/d.txt", "R/e.txt"})
        EXPECT_TRUE(onDevice(kept)) << kept;
    std::vector<std::string> sent;
    for (const UploadRequest& request : uploadRequests(serverLog.string()))
        if (request.method == "PUT")
            sent.push_back(afterUniquePrefix(request.name));
    EXPECT_EQ(sent, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(UploadTest, ServerErrorAnswersAreFailedUploads) {
    for (const char* status : {"403", "404", "500", "507"}) {
        SCOPED_TRACE(status);
        LocalServer failing;
        ASSERT_TRUE(failing.start("upload_server.py", {"--root", received.string(), "--status", status}));
        CurlUploader uploader;
        ASSERT_EQ(uploader.init(fromUtf8(failing.address("/reports"))), 0);
        ASSERT_EQ(uploader.addFile(deviceFile("ZORIVAN/Dat/US.dat", "us"), L"0", L""), 0);
        EXPECT_EQ(uploader.uploadAll(), -1);
        EXPECT_TRUE(onDevice("ZORIVAN/Dat/US.dat"));
    }
}

TEST_F(UploadTest, ServerGoneAfterTheProbeKeepsTheFile) {
    startServer();
    CurlUploader uploader;
    ASSERT_EQ(uploader.init(address()), 0);
    ASSERT_EQ(uploader.addFile(deviceFile("ZORIVAN/Dat/US.dat", "us"), L"0", L""), 0);
    server.stop();
    EXPECT_EQ(uploader.uploadAll(), -1);
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/US.dat"));
}

TEST(UploadAddressLog, CredentialsNeverReachTheLog) {
    struct Case {
        std::wstring address;
        std::wstring logged;
    };
    const Case cases[] = {
        {L"ftp://user:secret@host.example/in", L"ftp://***@host.example/in"},
        {L"https://token@host.example:8443/up?x=a@b", L"https://***@host.example:8443/up?x=a@b"},
        {L"http://host.example/path@x", L"http://host.example/path@x"},
        {L"http://host.example", L"http://host.example"},
        {L"user:pw@host/x", L"***@host/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addressForLog(c.address), c.logged) << toUtf8(c.address);
}

// ---- the settings list and the collected files ----

const char* const kUploadSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<uploaderSettings xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
    <specialDeviceSettings brand="ZORIVAN" platform="NX4">
        <files><file>special/first.txt</file></files>
    </specialDeviceSettings>
    <specialDeviceSettings brand="ZORIVAN" platform="NX4">
        <files><file>special/second.txt</file></files>
    </specialDeviceSettings>
    <specialDeviceSettings brand="ZORIVAN">
        <files><file>special/noplatform.txt</file></files>
    </specialDeviceSettings>
    <defaultDeviceSettings7>
        <files>
            <file>Dat/MapReports.txt</file>
            <file doNotDelete="1">Dat/QX.dat</file>
            <file doNotDelete="true">Dat/Word.dat</file>
        </files>
        <files><file>Dat/ignored.txt</file></files>
        <folders><folder>ErrorReporter</folder></folders>
    </defaultDeviceSettings7>
</uploaderSettings>
)";

class UploaderSettingsTest : public PackageTestBase {
protected:
    std::wstring settingsFile(const std::string& text) {
        writeFile(root / "etc" / "UploaderSettings.xml", text);
        return fromUtf8((root / "etc" / "UploaderSettings.xml").string());
    }
    DeviceSoftwareInfo software(const std::wstring& brand, const std::wstring& platform,
                                const std::wstring& version) {
        DeviceSoftwareInfo info;
        info.brand = brand;
        info.platform = platform;
        info.version = version;
        return info;
    }
};

TEST_F(UploaderSettingsTest, ChoosesTheListOfTheDevice) {
    const std::wstring path = settingsFile(kUploadSettings);
    struct Case {
        const char* what;
        DeviceSoftwareInfo info;
        UploadFileList files;
        UploadFolderList folders;
    };
    const UploadFileList defaults = {
        {L"Dat/MapReports.txt", L"0"}, {L"Dat/QX.dat", L"1"}, {L"Dat/Word.dat", L"true"}};
    const Case cases[] = {
        {"first matching special list only",
         software(L"ZORIVAN", L"NX4", L"5.0"),
         {{L"special/first.txt", L"0"}},
         {}},
        {"missing platform attribute matches an empty platform",
         software(L"ZORIVAN", L"", L"1"),
         {{L"special/noplatform.txt", L"0"}},
         {}},
        {"brand compared with case", software(L"zorivan", L"NX4", L"7.2"), defaults, {L"ErrorReporter"}},
        {"version 7", software(L"OTHER", L"X", L"7.2"), defaults, {L"ErrorReporter"}},
        {"version 6", software(L"OTHER", L"X", L"6"), defaults, {L"ErrorReporter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearStatus();
        UploadFileList files;
        UploadFolderList folders;
        EXPECT_EQ(readUploaderSettings(path, kUploaderSettingsRoot, c.info, files, folders), 0);
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(folders, c.folders);
        EXPECT_FALSE(lastStatus().present);
    }
}

TEST_F(UploaderSettingsTest, SettingsErrors) {
    const std::wstring good = settingsFile(kUploadSettings);
    const std::wstring missing = fromUtf8((root / "nowhere" / "UploaderSettings.xml").string());
    writeFile(root / "wrongroot.xml", "<backupSettings><defaultDeviceSettings7/></backupSettings>");
    const std::wstring wrongRoot = fromUtf8((root / "wrongroot.xml").string());
    writeFile(root / "nodefault.xml", "<uploaderSettings><specialDeviceSettings brand=\"A\" platform=\"B\"/>"
                                      "</uploaderSettings>");
    const std::wstring noDefault = fromUtf8((root / "nodefault.xml").string());
    writeFile(root / "broken.xml", "<uploaderSettings><defaultDeviceSettings7>");
    const std::wstring broken = fromUtf8((root / "broken.xml").string());
    writeFile(root / "climbing.xml", "<uploaderSettings><defaultDeviceSettings7><files><file>../../etc/passwd"
                                     "</file></files></defaultDeviceSettings7></uploaderSettings>");
    const std::wstring climbing = fromUtf8((root / "climbing.xml").string());
    writeFile(root / "otherdrive.xml", "<uploaderSettings><defaultDeviceSettings7><folders><folder>C:/Users"
                                       "</folder></folders></defaultDeviceSettings7></uploaderSettings>");
    const std::wstring otherDrive = fromUtf8((root / "otherdrive.xml").string());

    struct Case {
        const char* what;
        std::wstring path;
        std::wstring version;
        std::string message;
        std::string detail;
        std::string exitCode;
    };
    const std::string cannotOpen = "Can't open uploaderSettings! Contact Customer Support.";
    const std::string invalid = "Invalid settings information! Contact Customer Support.";
    const Case cases[] = {
        {"version 5 matches nothing", good, L"5.1", cannotOpen, toUtf8(good), "1151"},
        {"empty version", good, L"", cannotOpen, toUtf8(good), "1151"},
        {"no settings file", missing, L"7", cannotOpen, toUtf8(missing), "1151"},
        {"not XML", broken, L"7", cannotOpen, toUtf8(broken), "1151"},
        {"other root", wrongRoot, L"7", "Invalid uploaderSettings information! Contact Customer Support.",
         toUtf8(wrongRoot), "1150"},
        {"no default list", noDefault, L"7.0", invalid, "res/xml/BackupSettings.xml", "1148"},
        {"item climbs out of the drive", climbing, L"7", invalid, "res/xml/BackupSettings.xml", "1148"},
        {"item names another drive", otherDrive, L"7", invalid, "res/xml/BackupSettings.xml", "1148"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearStatus();
        DeviceSoftwareInfo info;
        info.brand = L"OTHER";
        info.version = c.version;
        UploadFileList files;
        UploadFolderList folders;
        EXPECT_EQ(readUploaderSettings(c.path, kUploaderSettingsRoot, info, files, folders), -1);
        EXPECT_TRUE(files.empty());
        ReportedStatus status = lastStatus();
        ASSERT_TRUE(status.present);
        EXPECT_EQ(status.stat, 7);
        ASSERT_EQ(status.descriptions.size(), 3u);
        EXPECT_EQ(status.descriptions[0], "100");
        EXPECT_EQ(status.descriptions[1], c.message);
        EXPECT_EQ(status.descriptions[2], c.detail);
        EXPECT_EQ(status.exitCode(), c.exitCode);
    }
}

TEST_F(UploaderSettingsTest, ListCarriedByTheCommandReplacesTheFile) {
    tinyxml2::XMLDocument command;
    ASSERT_EQ(command.Parse("<defaultDeviceSettings7><files><file doNotDelete=\"1\">a/b.txt</file></files>"
                            "<folders><folder>logs</folder></folders></defaultDeviceSettings7>"),
              tinyxml2::XML_SUCCESS);
    UploadFileList files;
    UploadFolderList folders;
    // No file, and a version that would choose nothing: neither is looked at.
    EXPECT_EQ(readUploaderSettings(L"/nonexistent/UploaderSettings.xml", kUploaderSettingsRoot,
                                   software(L"", L"", L"1"), files, folders, command.RootElement()),
              0);
    EXPECT_EQ(files, (UploadFileList{{L"a/b.txt", L"1"}}));
    EXPECT_EQ(folders, (UploadFolderList{L"logs"}));
}

TEST_F(UploaderSettingsTest, ShippedSettingsHoldTheDefaultList) {
    const std::wstring shipped = fromUtf8(std::string(LORIX_SOURCE_DIR) + "/share/etc/UploaderSettings.xml");
    UploadFileList files;
    UploadFolderList folders;
    ASSERT_EQ(readUploaderSettings(shipped, kUploaderSettingsRoot, software(L"ZORIVAN", L"NX4", L"7.1"),
                                   files, folders),
              0);
    ASSERT_EQ(files.size(), 22u);
    EXPECT_EQ(files.front(), (std::pair<std::wstring, std::wstring>{L"ZORIVAN/Dat/MapReports.txt", L"0"}));
    EXPECT_EQ(files[3], (std::pair<std::wstring, std::wstring>{L"ZORIVAN/Dat/QX.dat", L"1"}));
    EXPECT_EQ(files.back(), (std::pair<std::wstring, std::wstring>{L"ZORIVAN/Dat/GD10.dat", L"0"}));
    EXPECT_EQ(folders, (UploadFolderList{L"ZORIVAN/ErrorReporter"}));
}

TEST_F(UploaderSettingsTest, CollectsExistingRegularFilesOnly) {
    writeFile(device / "Dat" / "MapReports.txt", "m");
    writeFile(device / "Dat" / "QX.dat", "q");
    fs::create_directories(device / "Dat" / "Folder.dat"); // a folder where a file is listed
    writeFile(device / "ErrorReporter" / "crash1.log", "c1");
    writeFile(device / "ErrorReporter" / "crash2.log", "c2");
    writeFile(device / "ErrorReporter" / "old" / "crash0.log", "c0"); // below the folder: not sent
    writeFile(root / "pc-secret.txt", "secret");
    fs::create_symlink(root / "pc-secret.txt", device / "ErrorReporter" / "link.log");
    fs::create_symlink(root / "pc-secret.txt", device / "Dat" / "US.dat");

    const UploadFileList files = {{L"Dat/MapReports.txt", L"0"}, {L"Dat/QX.dat", L"1"},
                                  {L"Dat/MapReports.txt", L"0"}, {L"Dat/missing.txt", L"0"},
                                  {L"Dat/Folder.dat", L"0"},     {L"Dat/US.dat", L"0"}};
    const UploadFolderList folders = {L"ErrorReporter", L"NoSuchFolder"};
    CollectedUploads uploads;
    EXPECT_EQ(collectUploadFiles(L"E:", files, folders, uploads), 0);
    std::set<std::pair<std::string, std::string>> found;
    for (const auto& [path, keep] : uploads) {
        std::string text = toUtf8(path);
        std::replace(text.begin(), text.end(), '\\', '/');
        found.emplace(text, toUtf8(keep));
    }
    EXPECT_EQ(found, (std::set<std::pair<std::string, std::string>>{{"E:/Dat/MapReports.txt", "0"},
                                                                    {"E:/Dat/QX.dat", "1"},
                                                                    {"E:/ErrorReporter/crash1.log", "0"},
                                                                    {"E:/ErrorReporter/crash2.log", "0"}}));
}

} // namespace
