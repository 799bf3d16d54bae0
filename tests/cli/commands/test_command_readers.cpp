// The parameter readers: every read error a command can end with, what the good commands put into
// their records, and the loader's own failures.

#include "test_command_fixture.h"

#include <unistd.h>
#include <vector>

#include <boost/interprocess/shared_memory_object.hpp>

#include "cli/commands/CommandReaders.h"
#include "cli/core/Numbers.h"
#include "cli/core/SharedMemoryChannel.h"
#include "platform/Platform.h"

namespace ZorivanLorix {
namespace commandtest {
namespace {

// Drive letters travel through the command xml encoded by b64 and come out plain in the record:
// GoodCommandsFillTheirSlots expects L"E:" from this text. GET_INFO differs, since its folder
// elements take "E:" as it is.
const std::string E = b64("E:");
const std::string F = b64("F:");

// Nothing is escaped here, so a text with "<" in it becomes markup. That is why the contacts
// document "<c/>" is passed through b64 first, while ready-made elements may be joined in as they
// are.
std::string el(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}
// The attributes are appended directly after the closing quote of the name, so a caller has to
// begin them with a space, as in " LocalInstall=\"0\"".
std::string cmd(const std::string& name, const std::string& inner, const std::string& attributes = "") {
    return "<Command CommandName=\"" + name + "\"" + attributes + ">" + inner + "</Command>";
}
// Both drives in a form the readers accept. A row that is about some other parameter adds them so
// that the drives cannot be what its reader complains about.
std::string drives() {
    return el("StorageCardDriveLetter", E) + el("SecondDriveLetter", F);
}
// A GET_FILES-style command with every parameter present; `replace` swaps one element for another text.
std::string filesCommand(const std::string& name, const std::string& replaceElement = "",
                         const std::string& with = "") {
    // A list of pairs rather than a map, so the elements are written in this fixed order and a
    // replacement lands exactly where the original stood.
    std::vector<std::pair<std::string, std::string>> parameters = {
        {"StorageCardDriveLetter", E},
        {"SecondDriveLetter", F},
        {"Extensions", "csv"},
        {"FileNameAtDestination", "home.csv"},
        {"SearchingFolder", "ZORIVAN/MyPOIs"},
        {"FileName", "home.csv"},
        {"DestinationFolder", "/home/user/out"},
        {"OptionalExtension", "png;bmp"},
        {"OptionalDeleteExtension", "csv.raw"},
        {"OptionalSearchingFolder", "ZORIVAN/MyPOIs"},
        {"DefaultFileToCopy", "../share/Lorix/pixmaps/grfx/MyPOIs.png"},
    };
    std::string inner;
    for (auto& parameter : parameters) {
        // With the default empty name no element matches and the command stays complete. With a
        // name alone `with` is empty, so the element disappears. With both, `with` must be a whole
        // element, not only its text. A name missing from the list changes nothing, and the
        // command then reads as a good one.
        if (parameter.first == replaceElement) {
            inner += with;
            continue;
        }
        inner += el(parameter.first, parameter.second);
    }
    return cmd(name, inner);
}

// One bad command and the report it must end with: description0 is the first description of the
// status, text the second. The stat is not kept here because the test expects "7" for every row.
struct ReadErrorCase {
    const char* label;
    std::string command;
    std::string description0;
    std::string text;
    std::string exitCode;
};

// The exit code says more than the text. A GET_FILES without its extensions and one without its
// drive give 1199 and 1229, and the DELETE_FILES row without FileName gives 1200 with the same
// wording that its bad optional folder gets under 1199. A new row should therefore spoil just one
// parameter, or it can't show which check answered.
std::vector<ReadErrorCase> readErrorCases() {
    const std::string makeText = "Error on reading the make backup command's parameters!";
    const std::string restoreText = "Error on reading the restore backup command's parameters!";
    const std::string deleteText = "Error on reading the delete backup command's parameters!";
    const std::string moveText = "Error on reading the move folder command's parameters!";
    const std::string uploadText = "Error on reading the Upload Files command's parameters!";
    // The file commands use this text for a drive that is not given as well as for one that is
    // given but not there (Q:). Both rows expect 1229, not the command's own parameter error.
    const std::string device =
        "Could not access your device. Please make sure it is still connected and try again.";
    // The command name goes into the text unchanged, so files("GET_CONTACTS") gives "Error on
    // reading the GET_CONTACTS parameters!". The kml and backup commands have wordings of their
    // own and are spelled out in full.
    auto files = [](const std::string& name) { return "Error on reading the " + name + " parameters!"; };
    return {
        {"make backup without name", cmd("MAKE_BACKUP", drives()), "100", makeText, "1037"},
        {"personal backup without drive", cmd("MAKE_PERSONAL_BACKUP", el("BackupName", "b1")), "100",
         makeText, "1037"},
        {"backup name climbing up", cmd("MAKE_BACKUP", el("BackupName", "..") + drives()), "100", makeText,
         "1037"},
        {"backup name with a folder", cmd("MAKE_BACKUP", el("BackupName", "x/../../etc") + drives()), "100",
         makeText, "1037"},
        {"backup name with a backslash", cmd("MAKE_BACKUP", el("BackupName", "a\\b") + drives()), "100",
         makeText, "1037"},
        {"backup name with a drive", cmd("MAKE_BACKUP", el("BackupName", "C:b") + drives()), "100", makeText,
         "1037"},
        {"backup name dot", cmd("MAKE_BACKUP", el("BackupName", ".") + drives()), "100", makeText, "1037"},
        // Its folder could not hold "<name>.xml" beside it: refused before anything is copied.
        {"backup name of 252 bytes", cmd("MAKE_BACKUP", el("BackupName", std::string(252, 'b')) + drives()),
         "100", makeText, "1037"},
        {"restore backup without drive, DisableFormat given",
         cmd("RESTORE_BACKUP", el("BackupName", "b1") + "<StorageCardDriveLetter DisableFormat=\"true\"/>"),
         "100", restoreText, "1038"},
        {"restore backup without name", cmd("RESTORE_BACKUP", drives()), "100", restoreText, "1038"},
        {"restore backup name with a folder", cmd("RESTORE_BACKUP", el("BackupName", "../b1") + drives()),
         "100", restoreText, "1038"},
        {"delete backup without name", cmd("DELETE_BACKUP", ""), "100", deleteText, "1039"},
        {"delete backup name with a folder", cmd("DELETE_BACKUP", el("BackupName", "b1/..")), "100",
         deleteText, "1039"},
        {"move temp folder without new folder", cmd("MOVE_TEMP_FOLDER", el("OldFolder", "/a")), "100",
         moveText, "1040"},
        {"move backup folder without old folder", cmd("MOVE_BACKUP_FOLDER", el("NewFolder", "/b")), "100",
         moveText, "1040"},
        {"upload without address", cmd("UPLOAD_FILES", drives()), "100", uploadText, "1041"},
        {"upload without drive", cmd("UPLOAD_FILES", el("UploadURL", "http://127.0.0.1:1/up")), "100",
         uploadText, "1041"},
        {"get kml files without drive", cmd("GET_KML_FILES", el("SecondDriveLetter", F)), "100",
         "Error on reading the get kml files parameters!", "1180"},
        {"remove device without drive", cmd("REMOVE_DEVICE", ""), "100",
         "Error on reading the remove device files parameters!", "1071"},
        {"import kml without local file", cmd("IMPORT_KML_FILE", drives()), "100",
         "Error on reading the import kml files parameters!", "1181"},
        {"export kml without destination", cmd("EXPORT_KML_FILE", el("FileName", "t.kml") + drives()), "100",
         "Error on reading the export kml files parameters!", "1182"},
        {"export kml name with a folder",
         cmd("EXPORT_KML_FILE",
             el("FileName", "../t.kml") + el("DestinationFolderPath", b64("/out")) + drives()),
         "100", "Error on reading the export kml files parameters!", "1182"},
        {"delete kml without name", cmd("DELETE_KML_FILE", drives()), "100",
         "Error on reading the delete kml files parameters!", "1183"},
        {"delete kml name with a folder", cmd("DELETE_KML_FILE", el("FileName", "Tracks\\t.kml") + drives()),
         "100", "Error on reading the delete kml files parameters!", "1183"},
        {"get contacts without drive", cmd("GET_CONTACTS", ""), "100", files("GET_CONTACTS"), "1127"},
        {"import contacts without contacts", cmd("IMPORT_CONTACTS", drives()), "100",
         files("IMPORT_CONTACTS"), "1127"},
        {"file command without drive", filesCommand("GET_FILES", "StorageCardDriveLetter"), "100", device,
         "1229"},
        {"file command on a drive that is gone",
         filesCommand("GET_FILES", "StorageCardDriveLetter", el("StorageCardDriveLetter", b64("Q:"))), "100",
         device, "1229"},
        {"import files without default file", filesCommand("IMPORT_FILES", "DefaultFileToCopy"), "100",
         files("IMPORT_FILES"), "1202"},
        {"get files without optional extension", filesCommand("GET_FILES", "OptionalExtension"), "100",
         files("GET_FILES"), "1199"},
        {"get files without extensions", filesCommand("GET_FILES", "Extensions"), "100", files("GET_FILES"),
         "1199"},
        {"get files without searching folder", filesCommand("GET_FILES", "SearchingFolder"), "100",
         files("GET_FILES"), "1199"},
        {"add file without name at destination", filesCommand("ADD_FILE", "FileNameAtDestination"), "100",
         files("ADD_FILE"), "1199"},
        {"searching folder climbing up",
         filesCommand("GET_FILES", "SearchingFolder", el("SearchingFolder", "ZORIVAN/../../x")), "100",
         files("GET_FILES"), "1199"},
        {"searching folder from the root",
         filesCommand("GET_FILES", "SearchingFolder", el("SearchingFolder", "/etc")), "100",
         files("GET_FILES"), "1199"},
        {"searching folder on another drive",
         filesCommand("GET_FILES", "SearchingFolder", el("SearchingFolder", "C:\\x")), "100",
         files("GET_FILES"), "1199"},
        {"optional searching folder climbing up",
         filesCommand("DELETE_FILES", "OptionalSearchingFolder", el("OptionalSearchingFolder", "..\\..")),
         "100", files("DELETE_FILES"), "1199"},
        {"name at destination with a folder",
         filesCommand("ADD_FILE", "FileNameAtDestination", el("FileNameAtDestination", "../x.csv")), "100",
         files("ADD_FILE"), "1199"},
        {"delete files without name", filesCommand("DELETE_FILES", "FileName"), "100", files("DELETE_FILES"),
         "1200"},
        {"export files name with a folder",
         filesCommand("EXPORT_FILES", "FileName", el("FileName", "a/b.csv")), "100", files("EXPORT_FILES"),
         "1200"},
        {"export files without destination", filesCommand("EXPORT_FILES", "DestinationFolder"), "100",
         files("EXPORT_FILES"), "1201"},
        {"install package without package sequence", cmd("INSTALL_PACKAGE", drives(), " LocalInstall=\"0\""),
         "100", "Error on reading the package sequence tag!", "1032"},
        {"check size without package sequence", cmd("CHECK_SIZE", drives(), " LocalInstall=\"0\""), "100",
         "Error on reading the package sequence tag!", "1032"},
        {"install program update without install location", cmd("INSTALL_LORIX", drives()), "100",
         "Error on reading the install location!", "1029"},
        {"restore device without package sequence", cmd("RESTORE_DEVICE", drives()), "100",
         "Error on reading the package sequence tag!", "1244"},
        {"restore device size check without package sequence", cmd("CHECK_SIZE_RESTORE_DEVICE", drives()),
         "100", "Error on reading the package sequence tag!", "1244"},
        {"uninstall without drive", cmd("UNINSTALL_PACKAGE", "<PackageSequence/>"), "100",
         "Error on reading the storage card drive letter tag!", "1036"},
    };
}

TEST_F(CommandQueueTest, EveryReadErrorIsReportedAndStopsTheLoading) {
    for (const ReadErrorCase& row : readErrorCases()) {
        SCOPED_TRACE(row.label);
        // The status object is shared by the whole process, so it is reset before each row;
        // otherwise a row could be judged by what an earlier one left in it.
        StatusXml::resetForTests();
        CommandQueue queue;
        // A good command first: a failing reader stops the loading, and nothing would run.
        EXPECT_FALSE(load(queue, cmd("GET_BACKUPS", "") + row.command + cmd("CONVERT_BACKUPS", "")));
        // One record means that GET_BACKUPS was kept, the failing command added nothing and
        // CONVERT_BACKUPS after it was not loaded. A failed load therefore does not empty the
        // queue, and the caller has to go by the returned false, not by the count.
        EXPECT_EQ(queue.recordCount(), 1u);
        ReportedStatus status = takeStatus();
        // ASSERT leaves the whole test function, not just this pass of the loop, so the rows after
        // one without a status are not tried.
        ASSERT_TRUE(status.present);
        EXPECT_EQ(status.stat, "7");
        EXPECT_EQ(status.description0, row.description0);
        EXPECT_EQ(status.description1, row.text);
        EXPECT_EQ(status.exitCode, row.exitCode);
    }
}

// Each row has one good drive and one on Q:, which must not exist on the machine the fixture sets
// up. The exit code tells which of the two is missing: 1066 for the storage card, 1156 for the
// second drive.
TEST_F(CommandQueueTest, CheckDiskOnAMissingDriveReportsTheNumberOnlyWithPathAndDrive) {
    const struct {
        std::string command;
        std::string exitCode;
        std::string path;
    } rows[] = {
        {cmd("CHECK_DISK", el("StorageCardDriveLetter", b64("Q:")) + el("SecondDriveLetter", F)), "1066",
         "Q:"},
        {cmd("CHECK_DISK", el("StorageCardDriveLetter", E) + el("SecondDriveLetter", b64("Q:\\"))), "1156",
         "Q:\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.exitCode);
        CommandQueue queue;
        EXPECT_FALSE(load(queue, row.command));
        ReportedStatus status = takeStatus();
        ASSERT_TRUE(status.present);
        EXPECT_EQ(status.stat, "7");
        EXPECT_EQ(status.description0, "100");
        EXPECT_FALSE(status.hasDescription1);
        EXPECT_EQ(status.exitCode, row.exitCode);
        // The path repeats the text of the command, while the drive is cut down to letter and
        // colon: "Q:\\" in the second row gives the path "Q:\\" but the drive "Q:".
        EXPECT_EQ(status.path, row.path);
        EXPECT_EQ(status.drive, "Q:");
    }
}

// All the commands sit in one document and record(i) is the i-th of them, counted from 0. A
// command put in the middle moves every index after it, and the count of 11 has to change too.
TEST_F(CommandQueueTest, GoodCommandsFillTheirSlots) {
    CommandQueue queue;
    // The values are picked for their edge cases: "TRUE" and "True" beside "true", a windows7 that
    // is no number, a name with spaces and dots, a CHECK_DISK with nothing in it and an
    // IMPORT_FILES without a second drive.
    const std::string doc =
        cmd("GET_INFO", el("FolderPath", "E:") + el("SecondaryFolderPath", "F:"),
            " windows7=\"1\" computeMapsInfo=\"7\"") +
        cmd("RESTORE_BACKUP",
            el("BackupName", "My backup 1.0") + "<StorageCardDriveLetter DisableFormat=\"true\">" + E +
                "</StorageCardDriveLetter><SecondDriveLetter DisableFormat=\"TRUE\">" + F +
                "</SecondDriveLetter>",
            " windows7=\"abc\"") +
        cmd("IMPORT_KML_FILE", el("LocalFilePath", b64("/home/u/Tracks/ä.kml")) + drives(),
            " Overwrite=\"true\"") +
        cmd("EXPORT_KML_FILE",
            el("FileName", "t.kml") + el("DestinationFolderPath", b64("/out")) + drives()) +
        cmd("MOVE_BACKUP_FOLDER", el("OldFolder", "/old") + el("NewFolder", "/new")) +
        cmd("CHECK_DISK", "", "") +
        cmd("CHECK_DISK", drives() + el("ForceDismount", "true") + el("FixErrors", "True") +
                              el("RecoverBadSectors", "true")) +
        filesCommand("ADD_FILE") +
        "<Command CommandName=\"IMPORT_FILES\" Overwrite=\"true\"><StorageCardDriveLetter default=\"true\">" +
        E + "</StorageCardDriveLetter>" + el("Extensions", "csv") + el("SearchingFolder", "ZORIVAN/MyPOIs") +
        el("FileName", "/home/u/poi.csv") + el("OptionalExtension", "png") +
        el("DefaultFileToCopy", "/x.png") + "</Command>" +
        cmd("IMPORT_CONTACTS", el("StorageCardDriveLetter", E) + el("Contacts", b64("<c/>"))) +
        cmd("UPLOAD_FILES", el("UploadURL", "http://127.0.0.1:9/u") + drives() +
                                "<defaultDeviceSettings7><item>a</item></defaultDeviceSettings7>");
    ASSERT_TRUE(load(queue, doc));
    // ASSERT rather than EXPECT, because the lines below index up to record(10) and must not run
    // on a shorter queue.
    ASSERT_EQ(queue.recordCount(), 11u);

    const CommandRecord& info = queue.record(0);
    EXPECT_EQ(info.commandName, L"GET_INFO");
    // For GET_INFO the drives come from FolderPath and SecondaryFolderPath, which are not encoded,
    // yet they land in the same two fields that the other commands fill from their drive letter
    // elements.
    EXPECT_EQ(info.storageCardDrive, L"E:");
    EXPECT_EQ(info.secondDrive, L"F:");
    EXPECT_TRUE(info.windows7);
    // This flag goes with computeMapsInfo="7" in the command: a number other than 0 counts as set,
    // not just 1.
    EXPECT_TRUE(info.checkHashFile);

    const CommandRecord& restore = queue.record(1);
    EXPECT_EQ(restore.item, L"My backup 1.0");
    EXPECT_EQ(restore.storageCardDrive, L"E:");
    // DisableFormat is an attribute of each drive element, so the two drives have separate flags.
    // The first is on from "true" while the second stays off.
    EXPECT_TRUE(restore.disableFormatStorageCard);
    EXPECT_FALSE(restore.disableFormatSecond); // only the exact text "true"
    EXPECT_FALSE(restore.windows7);            // no number

    const CommandRecord& importKml = queue.record(2);
    // The path is UTF-8 inside the encoded text, so the two bytes of the "ä" must come out as the
    // one wide character U+00E4.
    EXPECT_EQ(importKml.item, L"/home/u/Tracks/\u00e4.kml");
    // The command has no windows7 attribute: for the imports this field carries Overwrite="true".
    // Code that reads windows7 must look at the command name first.
    EXPECT_TRUE(importKml.windows7);

    EXPECT_EQ(queue.record(3).item, L"t.kml");
    // The destination folder is encoded in the xml and the file name is not, so only one of the
    // two goes through decoding. The folders of the move command below are plain text as well.
    EXPECT_EQ(queue.record(3).target, L"/out");

    EXPECT_EQ(queue.record(4).sourceFolder, L"/old");
    EXPECT_EQ(queue.record(4).target, L"/new");

    EXPECT_TRUE(queue.record(5).storageCardDrive.empty()); // both drives empty reads
    const CommandRecord& check = queue.record(6);
    EXPECT_TRUE(check.forceDismount);
    // FixErrors was given as "True", and only the lower-case "true" switches a flag on. The flags
    // are read separately, so the wrong spelling here does not stop RecoverBadSectors from being
    // set.
    EXPECT_FALSE(check.fixErrors);
    EXPECT_TRUE(check.recoverBadSectors);

    const CommandRecord& addFile = queue.record(7);
    EXPECT_EQ(addFile.item, L"home.csv"); // the name at the destination, not the extensions
    EXPECT_EQ(addFile.target, L"home.csv");
    // A folder on the device has to be relative. "ZORIVAN/MyPOIs" is kept as written, while "/etc"
    // or "C:\\x" in the same element ends the loading with 1199.
    EXPECT_EQ(addFile.sourceFolder, L"ZORIVAN/MyPOIs");

    // This command has no SecondDriveLetter, FileNameAtDestination or DestinationFolder and still
    // loads, so IMPORT_FILES does not need them. Its item holds the extensions, where ADD_FILE has
    // a file name in the same field.
    const CommandRecord& importFiles = queue.record(8);
    EXPECT_TRUE(importFiles.windows7);
    // Set by default="true" on the storage card element. The command has no LocalInstall
    // attribute, so for IMPORT_FILES the field has this other source.
    EXPECT_TRUE(importFiles.localInstall);
    EXPECT_EQ(importFiles.item, L"csv");
    EXPECT_EQ(importFiles.target, L"/home/u/poi.csv"); // a PC path the user chose stays as it is
    EXPECT_EQ(importFiles.defaultFileToCopy, L"/x.png");

    // The contacts arrive decoded, as the text of an xml document. Unencoded, "<c/>" would have
    // been a child element of Contacts.
    EXPECT_EQ(queue.record(9).item, L"<c/>");

    EXPECT_EQ(queue.record(10).destination, L"http://127.0.0.1:9/u");
    // The settings are asked from the queue, not from a record. The node is still readable after
    // load() has returned, but don't use it beyond the life of the queue. The ASSERT keeps a null
    // from being dereferenced in the next line.
    ASSERT_NE(queue.uploadSettings(), nullptr);
    EXPECT_STREQ(queue.uploadSettings()->Name(), "defaultDeviceSettings7");
    ASSERT_NE(queue.uploadSettings()->FirstChildElement("item"), nullptr);
}

// The settings element is optional: without it the command loads and the pointer is null, so
// whoever uses uploadSettings() has to check for that.
TEST_F(CommandQueueTest, UploadWithoutItsOwnSettingsReads) {
    CommandQueue queue;
    ASSERT_TRUE(load(queue, cmd("UPLOAD_FILES", el("UploadURL", "http://127.0.0.1:9/u") + drives())));
    EXPECT_EQ(queue.uploadSettings(), nullptr);
}

TEST_F(CommandQueueTest, LoaderFailures) {
    {
        CommandQueue queue;
        EXPECT_FALSE(
            queue.loadCommandXml(fromUtf8(root + "/missing.xml"), fromUtf8(userTemp), fromUtf8(backups)));
        ReportedStatus status = takeStatus();
        EXPECT_EQ(status.description1, "Command xml could not be read!");
        EXPECT_EQ(status.exitCode, "1027");
    }
    {
        const std::string file = root + "/broken.xml";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the queue reads it. The two open elements make it malformed, which is
        // reported as 1027, just like the file that does not exist.
        std::ofstream(file) << "<CommandSequence><Command CommandName=\"GET_BACKUPS\">";
        CommandQueue queue;
        EXPECT_FALSE(queue.loadCommandXml(fromUtf8(file), fromUtf8(userTemp), fromUtf8(backups)));
        EXPECT_EQ(takeStatus().exitCode, "1027");
    }
    {
        const std::string file = root + "/other.xml";
        // Well-formed xml with the wrong root gets its own number, 1028. The valid command inside
        // does not help, because the root must be CommandSequence.
        std::ofstream(file) << "<Commands><Command CommandName=\"GET_BACKUPS\"/></Commands>";
        CommandQueue queue;
        EXPECT_FALSE(queue.loadCommandXml(fromUtf8(file), fromUtf8(userTemp), fromUtf8(backups)));
        ReportedStatus status = takeStatus();
        EXPECT_EQ(status.description1, "The command sequence node from command xml couldn't be read!");
        EXPECT_EQ(status.exitCode, "1028");
    }
    {
        // In shared-memory mode the report goes to the segment of the work name, made for the occasion.
        useSharedMemory = true;
        // The process id keeps two test runs on one machine from sharing a segment.
        workFolderName = "lorix_commands_test_" + std::to_string(::getpid());
        CommandQueue queue;
        // In this mode the first argument names a segment instead of a file. The process id again
        // makes sure that no segment of that name is around, so the read has to fail.
        EXPECT_FALSE(queue.loadCommandXml(L"lorix_no_such_segment_" + formatInt(static_cast<int>(::getpid())),
                                          fromUtf8(userTemp), fromUtf8(backups)));
        std::string text;
        SharedMemoryChannel segment(workFolderName);
        EXPECT_EQ(segment.open(), 0);
        EXPECT_EQ(segment.read(text), 0);
        // A shared memory object outlives the process that made it, so it is removed by name. This
        // must come after the read above, which has already copied the report into `text`.
        boost::interprocess::shared_memory_object::remove(
            platform::segmentObjectName(workFolderName).c_str());
        // Both settings go back before the text is checked. The checks above are EXPECTs, which
        // carry on after a failure; an ASSERT there could leave the test in shared-memory mode and
        // skip the removal.
        useSharedMemory = false;
        workFolderName = "ZORIVANLorix_tmp";
        EXPECT_NE(text.find("<description1>INTERNAL ERROR!!!</description1>"), std::string::npos) << text;
        EXPECT_NE(text.find("<exitCode>1247</exitCode>"), std::string::npos) << text;
    }
}

// Names are compared exactly: "GET_INF0" ends in a zero, "get_backups" differs only in case, and
// the last command has no name at all.
TEST_F(CommandQueueTest, UnknownOrMissingNameStopsTheLoadingWithoutAReport) {
    for (const std::string& command :
         {cmd("GET_INF0", ""), cmd("get_backups", ""), std::string("<Command/>")}) {
        SCOPED_TRACE(command);
        CommandQueue queue;
        EXPECT_FALSE(load(queue, cmd("GET_BACKUPS", "") + command + cmd("GET_BACKUPS", "")));
        EXPECT_EQ(queue.recordCount(), 1u);
        // Unlike a reader's error, this leaves no status behind, so the false from load() is the
        // only sign of it.
        EXPECT_FALSE(takeStatus().present);
    }
}

// Other elements are passed over and the load still succeeds; "command" in lower case counts as
// another element. A Command element with an unknown name, by contrast, ends the loading.
TEST_F(CommandQueueTest, OnlyCommandElementsAreRead) {
    CommandQueue queue;
    ASSERT_TRUE(load(queue, "<Comment/>" + cmd("GET_BACKUPS", "") + "<command CommandName=\"GET_INFO\"/>"));
    ASSERT_EQ(queue.recordCount(), 1u);
    EXPECT_EQ(queue.record(0).commandName, L"GET_BACKUPS");
}

TEST(CommandParameterRules, SingleNamesAndRelativeFolders) {
    // Dots are harmful only when they are the whole name, so "a..b" and ".hidden" pass.
    for (const wchar_t* good : {L"b1", L"My backup 1.0", L"track.kml", L"a..b", L".hidden"})
        EXPECT_TRUE(isSingleName(good)) << toUtf8(good);
    // A name may not be empty, nor contain a separator of either kind, a colon or a control
    // character, including 0x7f and the range that ends at 0x9f. The literal with \x85 is split in
    // two because a hex escape takes every hex digit after it, and "b" is one.
    for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L"a\\b", L"C:", L"x:y", L"a\tb", L"a\nb", L"a\x7f",
                               L"a\x85"
                               L"b",
                               L"\x9f"})
        EXPECT_FALSE(isSingleName(bad)) << toUtf8(bad);
    // An empty folder is allowed here, although an empty name is not. Both separators work, and
    // "./x" passes because a single dot does not leave the folder.
    for (const wchar_t* good : {L"", L"ZORIVAN/MyPOIs", L"ZORIVAN\\MyPOIs", L"a..b/c", L"./x"})
        EXPECT_TRUE(isRelativeDeviceFolder(good)) << toUtf8(good);
    // Any part that is exactly ".." is refused, even in "a/..", which would not climb above the
    // start. "E:a" has no slash after the drive but still names one, so it fails too.
    for (const wchar_t* bad :
         {L"..", L"a/..", L"../a", L"a\\..\\..\\b", L"/a", L"\\a", L"E:\\a", L"E:a", L"a\x01", L"a/b\x85"})
        EXPECT_FALSE(isRelativeDeviceFolder(bad)) << toUtf8(bad);
}

} // namespace
} // namespace commandtest
} // namespace ZorivanLorix
