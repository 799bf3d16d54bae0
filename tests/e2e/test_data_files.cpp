// The real LorixCLI in file mode on a simulated device: the contacts, track and POI commands from
// command document to device files, answers and exit code.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;

// Puts command documents together from strings, runs them against two folders that act as drives
// E: and F:, and compares the files on the device and on the PC side byte for byte. element,
// command and document nest into one another, and several commands in one document run in order,
// so a later one sees what an earlier one wrote. Answers are read by the name of their root
// element. Later tests add links, leftovers of killed runs and very long names to the same basic
// commands. None of the three builders escapes its text, so callers pass only text that is valid
// inside XML.
std::string element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// The attributes follow the closing quote of the name directly, so a caller has to begin them with
// a space, as in the Overwrite attribute of the imports.
std::string command(const std::string& name, const std::string& body, const std::string& attributes = "") {
    return "<Command CommandName=\"" + name + "\"" + attributes + ">" + body + "</Command>";
}

std::string document(const std::vector<std::string>& commands) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>";
    for (const std::string& c : commands) {
        xml += c;
    }
    return xml + "</CommandSequence>\n";
}

// Decodes standard base64 without the back end's helper.
std::string unbase64(const std::string& text) {
    // The position of a character in this string is its six-bit value: T is 19, W is 22 and E is
    // 4.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Only the last few bits are ever needed; keeping the rest would overflow on long texts.
    unsigned buffer = 0;
    // Counts the bits in buffer that have not been written out yet. It never passes 12, so the 16
    // bits kept below are enough.
    int bits = 0;
    for (char c : text) {
        const auto value = alphabet.find(c);
        if (value == std::string::npos) {
            // The padding sign is not in the alphabet and ends the loop, as a line break would.
            // Bits left over at that point are dropped.
            break;
        }
        // For the text TWE= the buffer goes 19, then 19 * 64 + 22 = 1238. Shifted right by 4 that
        // gives 77, the letter M. Adding E gives 79236, cut to 13700; shifted right by 2 its low
        // byte is 97, the letter a.
        buffer = ((buffer << 6) | static_cast<unsigned>(value)) & 0xFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

class DataFilesE2E : public ::testing::Test {
protected:
    // run is built from tree, which works because tree is declared first.
    DataFilesE2E() : run(tree) {}

    void SetUp() override {
        tree.makeFolder("E");
        tree.makeFolder("F");
        // This folder belongs to no drive. It plays the PC, where imports come from and exports
        // go.
        tree.makeFolder("pc");
        Simulation simulation;
        simulation.drives.push_back(SimDrive{"E", tree.path("E"), {{"free", "5000000000"}}});
        // Both drives have plenty of free space, so no test here fails for want of room.
        simulation.drives.push_back(SimDrive{"F", tree.path("F"), {{"free", "5000000000"}}});
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        run.setSimulation(simulation);
    }

    // E: is the main storage and F: the second one. With both given like this the tracks land on
    // F:, while the POI tests mark E: as the default and find their files there.
    std::string drives() const {
        return element("StorageCardDriveLetter", base64("E:")) + element("SecondDriveLetter", base64("F:"));
    }

    TempTree tree{"lorix-e2e-datafiles"};
    BackendRun run;
};

TEST_F(DataFilesE2E, ContactsImportedAndReadBack) {
    // The company is escaped twice. Parsing the XML once leaves an escaped ampersand in the text,
    // and the expected file holds the plain sign, so the import has to undo the second level as
    // well.
    const std::string contacts =
        "<contacts><contact><name>Anna</name><company>A &amp;amp; B</company><mobileTelephone>+43 1"
        "</mobileTelephone></contact></contacts>";
    ProcessResult result = run.runFileMode(document({
        command("IMPORT_CONTACTS",
                element("StorageCardDriveLetter", base64("E:")) + element("Contacts", base64(contacts))),
        command("GET_CONTACTS", element("StorageCardDriveLetter", base64("E:"))),
    }));
    ASSERT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    // The file begins with the UTF-8 byte order mark and a heading line. In the contact's line the
    // company comes before the name, absent fields are dashes and the mobile number is last. The
    // bracket after the mark also ends the hex escape, which would otherwise take in a following
    // hex digit.
    const std::string expected = std::string("\xEF\xBB\xBF[Lorix imported contacts]\n") +
                                 "A & B|Anna|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|+43 1\n";
    EXPECT_EQ(readFile(tree.path("E/ZORIVAN/Contacts/contacts.txt")), expected);
    XmlSummary answer = run.answer("GetContactsResponse");
    ASSERT_TRUE(answer.valid());
    // The answer carries the whole file, byte order mark and heading included, so it is compared
    // with the same text as the file on the device.
    EXPECT_EQ(unbase64(answer.text("contacts")), expected);
    EXPECT_EQ(answer.text("utf8"), "true");
}

TEST_F(DataFilesE2E, TracksImportedListedExportedAndDeleted) {
    writeFileAt(tree.path("pc/tour.kml"), "<kml>tour</kml>");
    tree.makeFolder("pc/out");
    // One run does all three steps: the export and the list find the track only because the import
    // came before them.
    ProcessResult result = run.runFileMode(document({
        command("IMPORT_KML_FILE", drives() + element("LocalFilePath", base64(tree.path("pc/tour.kml"))),
                " Overwrite=\"true\""),
        command("EXPORT_KML_FILE", drives() + element("FileName", "tour.kml") +
                                       element("DestinationFolderPath", base64(tree.path("pc/out")))),
        command("GET_KML_FILES", drives()),
    }));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    // The import was given both drives, and the track is on the second one.
    EXPECT_EQ(readFile(tree.path("F/ZORIVAN/Tracks/tour.kml")), "<kml>tour</kml>");
    EXPECT_EQ(readFile(tree.path("pc/out/tour.kml")), "<kml>tour</kml>");
    XmlSummary answer = run.answer("KmlResponse");
    ASSERT_TRUE(answer.valid());
    ASSERT_EQ(answer.children().size(), 1u);
    EXPECT_EQ(answer.children()[0].name, "kmlFile");
    EXPECT_EQ(answer.children()[0].text, "tour.kml");

    // A name that walks out of the Tracks folder is refused before anything runs.
    writeFileAt(tree.path("F/ZORIVAN/keep.kml"), "keep");
    // From the Tracks folder this name leads to ZORIVAN/keep.kml, which was just written. The
    // refusal therefore can't be put down to a file that does not exist.
    result = run.runFileMode(document({
        command("DELETE_KML_FILE", drives() + element("FileName", "../keep.kml")),
    }));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(run.status().stat(), 7);
    EXPECT_EQ(readFile(tree.path("F/ZORIVAN/keep.kml")), "keep");

    result =
        run.runFileMode(document({command("DELETE_KML_FILE", drives() + element("FileName", "tour.kml"))}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(tree.path("F/ZORIVAN/Tracks/tour.kml")));
}

TEST_F(DataFilesE2E, PoiFileImportedListedReIconedExportedAndDeleted) {
    // The two lines of this file are the two entries that the list reports in its nr attribute
    // further down.
    writeFileAt(tree.path("pc/data/Fuel.csv"), "1;2;Fuel\n3;4;Gas\n");
    // This icon has the POI file's own base name. default.bmp is the fallback for a file without
    // one, and star.bmp is the replacement set by ADD_FILE.
    writeFileAt(tree.path("pc/data/Fuel.png"), "png");
    writeFileAt(tree.path("pc/default.bmp"), "bmp");
    writeFileAt(tree.path("pc/star.bmp"), "star");
    tree.makeFolder("pc/out");
    const std::string common = element("Extensions", "csv") + element("SearchingFolder", "ZORIVAN/MyPOIs") +
                               element("OptionalExtension", "png;bmp;PNG;BMP");
    // The default attribute on the main storage can't be made with element, so this tag is written
    // out. The files are then expected on E:.
    const std::string mainFirst = "<StorageCardDriveLetter default=\"true\">" + base64("E:") +
                                  "</StorageCardDriveLetter>" + element("SecondDriveLetter", base64("F:"));
    // The order matters: ADD_FILE gives an icon to the Fuel.csv that the import brought, and the
    // export and the list need that file too.
    ProcessResult result = run.runFileMode(document({
        command("IMPORT_FILES", mainFirst + common + element("FileName", tree.path("pc/data/Fuel.csv")) +
                                    element("DefaultFileToCopy", tree.path("pc/default.bmp")) +
                                    element("OptionalDeleteExtension", "csv.raw") +
                                    element("OptionalSearchingFolder", "ZORIVAN/MyPOIs")),
        command("ADD_FILE", mainFirst + element("SearchingFolder", "ZORIVAN/MyPOIs") +
                                element("OptionalExtension", "png;bmp;PNG;BMP") +
                                element("FileName", tree.path("pc/star.bmp")) +
                                element("FileNameAtDestination", "Fuel.csv")),
        command("EXPORT_FILES", mainFirst + common + element("FileName", "Fuel.csv") +
                                    element("DestinationFolder", tree.path("pc/out"))),
        command("GET_FILES", drives() + common),
    }));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    // The icon takes its base name from the POI file and its extension from the source, so
    // star.bmp becomes Fuel.bmp. No Fuel.png may stay beside it, or the POI file would have two
    // icons.
    EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/Fuel.bmp")), "star");
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/MyPOIs/Fuel.png")));
    EXPECT_EQ(readFile(tree.path("pc/out/Fuel.csv")), "1;2;Fuel\n3;4;Gas\n");
    XmlSummary answer = run.answer("GetFilesResponse");
    ASSERT_TRUE(answer.valid());
    ASSERT_EQ(answer.children().size(), 1u);
    EXPECT_EQ(answer.children()[0].name, "File");
    EXPECT_EQ(answer.children()[0].attributes.at("nr"), "2");

    // The name is given without an extension, and both the data file and its icon must go.
    result = run.runFileMode(document({
        command("DELETE_FILES", drives() + common + element("FileName", "Fuel")),
    }));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/MyPOIs/Fuel.csv")));
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/MyPOIs/Fuel.bmp")));
}

// A track the user keeps on the PC is replaced only by data already on the disk: the new copy is
// flushed before it takes the old one's name.
TEST_F(DataFilesE2E, ExportOverAKeptTrackFlushesBeforeTheReplace) {
    // The same name exists on both sides with different content, so the export has to replace a
    // file and not just create one.
    writeFileAt(tree.path("F/ZORIVAN/Tracks/tour.kml"), "<kml>new</kml>");
    writeFileAt(tree.path("pc/out/tour.kml"), "<kml>old</kml>");
    const std::string log = tree.path("strace.log");
    ChildFaults traced;
    // With -y strace prints the path behind each file descriptor, so the flush shows which file it
    // was for. Only flushes and renames are traced, which keeps their order easy to read from the
    // log.
    traced.launcher = straceLauncher({"-y", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"}, log);
    // strace may be absent or not permitted on the machine, and without its log there is no order
    // to check.
    if (traced.launcher.empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    const ProcessResult result = run.runFileMode(
        document(
            {command("EXPORT_KML_FILE", drives() + element("FileName", "tour.kml") +
                                            element("DestinationFolderPath", base64(tree.path("pc/out"))))}),
        traced);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(tree.path("pc/out/tour.kml")), "<kml>new</kml>");
    const std::string trace = readFile(log);
    // The quote and bracket after the path make it the last argument of a call, which is where
    // rename has its target. The same path as a source would be followed by a comma.
    const std::size_t replaced = trace.find("\"" + tree.path("pc/out/tour.kml") + "\")");
    // The text does not occur within fdatasync(, so only a plain fsync counts as the flush here.
    const std::size_t flushed = trace.find("fsync(");
    ASSERT_NE(replaced, std::string::npos) << trace;
    ASSERT_NE(flushed, std::string::npos) << trace;
    // Positions in the log stand for time: the first flush has to come before the rename onto the
    // kept track.
    EXPECT_LT(flushed, replaced) << trace;
    // The dot after the target's name stands for a work file beside it. Searching from the flush
    // onward finds that file in the flush itself or in the rename that follows.
    EXPECT_NE(trace.find(tree.path("pc/out/tour.kml."), flushed), std::string::npos) << trace;
}

// Links on the device that lead off it are never followed by the track, POI and contacts jobs: nothing
// outside is listed, read, written or removed. A link that stays on the device works as a folder.
TEST_F(DataFilesE2E, LinksLeadingOffTheDeviceAreNeverFollowed) {
    namespace fs = std::filesystem;
    // The outside folder lies next to E and F in the tree and so belongs to neither drive. Its
    // texts all begin with the same word, which makes a leak into an answer easy to find.
    writeFileAt(tree.path("outside/tracks/tour.kml"), "secret track");
    writeFileAt(tree.path("outside/pois/Fuel.csv"), "secret pois");
    writeFileAt(tree.path("outside/contacts/contacts.txt"), "secret contacts");
    writeFileAt(tree.path("outside/secret.txt"), "secret");
    writeFileAt(tree.path("pc/new.kml"), "<kml>new</kml>");
    tree.makeFolder("pc/out");
    tree.makeFolder("E/ZORIVAN");
    tree.makeFolder("F/ZORIVAN");
    const std::string contactsDrive = element("StorageCardDriveLetter", base64("E:"));
    const std::string poiFiles = "<StorageCardDriveLetter default=\"true\">" + base64("E:") +
                                 "</StorageCardDriveLetter>" + element("SecondDriveLetter", base64("F:")) +
                                 element("Extensions", "csv") + element("SearchingFolder", "ZORIVAN/MyPOIs");
    // Each command gets a run of its own, so a refusal of one can't keep the next from being
    // tried. Where the links lead outside, the exit code is not checked; the files are what
    // counts.
    const auto runOne = [this](const std::string& text) { return run.runFileMode(document({text})); };
    // Run after each group of commands that could reach outside. It covers changed and deleted
    // files as well as a new track written through the link.
    const auto outsideIsAsItWas = [this]() {
        EXPECT_EQ(readFile(tree.path("outside/tracks/tour.kml")), "secret track");
        EXPECT_FALSE(fileExists(tree.path("outside/tracks/new.kml")));
        EXPECT_EQ(readFile(tree.path("outside/pois/Fuel.csv")), "secret pois");
        EXPECT_EQ(readFile(tree.path("outside/contacts/contacts.txt")), "secret contacts");
        EXPECT_EQ(readFile(tree.path("outside/secret.txt")), "secret");
    };

    {
        SCOPED_TRACE("folder links out");
        // Here the folders the commands work in are links themselves, so even an ordinary file
        // name such as tour.kml would lead outside.
        fs::create_symlink(tree.path("outside/tracks"), tree.path("F/ZORIVAN/Tracks"));
        fs::create_symlink(tree.path("outside/pois"), tree.path("E/ZORIVAN/MyPOIs"));
        fs::create_symlink(tree.path("outside/contacts"), tree.path("E/ZORIVAN/Contacts"));
        runOne(command("GET_KML_FILES", drives()));
        // The outside folder does hold a track, so an empty list shows that the link was not
        // followed.
        EXPECT_EQ(run.answer("KmlResponse").children().size(), 0u);
        runOne(command("DELETE_KML_FILE", drives() + element("FileName", "tour.kml")));
        runOne(command("IMPORT_KML_FILE",
                       drives() + element("LocalFilePath", base64(tree.path("pc/new.kml"))),
                       " Overwrite=\"true\""));
        runOne(command("EXPORT_KML_FILE", drives() + element("FileName", "tour.kml") +
                                              element("DestinationFolderPath", base64(tree.path("pc/out")))));
        EXPECT_FALSE(fileExists(tree.path("pc/out/tour.kml")));
        runOne(command("DELETE_FILES", poiFiles + element("FileName", "Fuel")));
        runOne(command("GET_CONTACTS", contactsDrive));
        // The six bytes of the word encode to eight characters without padding, so an encoded text
        // that begins with the word begins with exactly those characters. That is why the search
        // works without decoding.
        EXPECT_EQ(run.answer("GetContactsResponse").text("contacts").find(base64("secret")),
                  std::string::npos);
        runOne(command("IMPORT_CONTACTS",
                       contactsDrive + element("Contacts", base64("<contacts><contact><name>Anna</name>"
                                                                  "</contact></contacts>"))));
        outsideIsAsItWas();
    }
    {
        SCOPED_TRACE("file links out");
        // Removing a symbolic link takes away the link and not the folder behind it, so the
        // outside files are still there for the next part.
        for (const char* link : {"F/ZORIVAN/Tracks", "E/ZORIVAN/MyPOIs", "E/ZORIVAN/Contacts"})
            fs::remove(tree.path(link));
        tree.makeFolder("F/ZORIVAN/Tracks");
        tree.makeFolder("E/ZORIVAN/Contacts");
        // Now the folders are real and the files in them are links, so a check of the folder alone
        // would not be enough.
        fs::create_symlink(tree.path("outside/secret.txt"), tree.path("F/ZORIVAN/Tracks/tour.kml"));
        fs::create_symlink(tree.path("outside/secret.txt"), tree.path("E/ZORIVAN/Contacts/contacts.txt"));
        runOne(command("EXPORT_KML_FILE", drives() + element("FileName", "tour.kml") +
                                              element("DestinationFolderPath", base64(tree.path("pc/out")))));
        EXPECT_FALSE(fileExists(tree.path("pc/out/tour.kml")));
        runOne(command("GET_CONTACTS", contactsDrive));
        // secret.txt holds nothing but this word, so following the link would give exactly this
        // text.
        EXPECT_NE(unbase64(run.answer("GetContactsResponse").text("contacts")), "secret");
        runOne(command("IMPORT_CONTACTS",
                       contactsDrive + element("Contacts", base64("<contacts><contact><name>Anna</name>"
                                                                  "</contact></contacts>"))));
        runOne(command("DELETE_KML_FILE", drives() + element("FileName", "tour.kml")));
        // symlink_status looks at the entry itself and not at its target. The deletion must take
        // the link away, and the check after it shows that the file behind it is unchanged.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(tree.path("F/ZORIVAN/Tracks/tour.kml"))));
        outsideIsAsItWas();
    }
    {
        SCOPED_TRACE("link that stays on the device");
        // Tracks is a real folder by now and still there, so it has to go before a link can take
        // its name.
        fs::remove_all(tree.path("F/ZORIVAN/Tracks"));
        writeFileAt(tree.path("F/ZORIVAN/Real/tour.kml"), "<kml>tour</kml>");
        // Both ends of this link lie on F:, which makes it the opposite case: refusing every link
        // would fail the checks that follow.
        fs::create_symlink(tree.path("F/ZORIVAN/Real"), tree.path("F/ZORIVAN/Tracks"));
        EXPECT_EQ(runOne(command("GET_KML_FILES", drives())).exitCode, 0);
        XmlSummary answer = run.answer("KmlResponse");
        ASSERT_EQ(answer.children().size(), 1u);
        EXPECT_EQ(answer.children()[0].text, "tour.kml");
        EXPECT_EQ(runOne(command("DELETE_KML_FILE", drives() + element("FileName", "tour.kml"))).exitCode, 0);
        // The deletion was asked for through the link and has to reach the real file behind it.
        EXPECT_FALSE(fileExists(tree.path("F/ZORIVAN/Real/tour.kml")));
    }
}

// A copy to the device that was ended part way (the back end killed) leaves its unfinished file under
// the name the back end gave it. The next import of the same kind removes every such file it finds in the
// folders it writes to, on both storages, before it judges the free space, and a list never shows one;
// files of the user's that only look alike stay.
TEST_F(DataFilesE2E, UnfinishedCopiesOfAKilledRunGoWithTheNextImportOfTheirKind) {
    writeFileAt(tree.path("pc/tour.kml"), "<kml>tour</kml>");
    writeFileAt(tree.path("pc/data/Fuel.csv"), "1;2;Fuel\n");
    writeFileAt(tree.path("pc/default.bmp"), "bmp");
    writeFileAt(tree.path("pc/star.bmp"), "star");
    const std::string mainFirst = "<StorageCardDriveLetter default=\"true\">" + base64("E:") +
                                  "</StorageCardDriveLetter>" + element("SecondDriveLetter", base64("F:"));
    // A shorter list of icon extensions than in the earlier POI test; the import and the list of
    // this test share it.
    const std::string poi = element("Extensions", "csv") + element("SearchingFolder", "ZORIVAN/MyPOIs") +
                            element("OptionalExtension", "png;bmp");
    const std::string contacts = "<contacts><contact><name>Anna</name></contact></contacts>";
    struct Row {
        const char* kind;
        std::string folder; // below each storage
        // The document text is complete before any leftover is written, so a row only has to be
        // run.
        std::string run;    // the import, then the list when the kind has one
        const char* answer; // root of the list's answer, empty for none
    };
    // The two POI rows share a folder but use different commands. The leftovers are written again
    // for each row, so the icon command has to clean up by itself and can't profit from the import
    // before it.
    const Row rows[] = {
        {"tracks", "ZORIVAN/Tracks",
         document({command("IMPORT_KML_FILE",
                           drives() + element("LocalFilePath", base64(tree.path("pc/tour.kml"))),
                           " Overwrite=\"true\""),
                   command("GET_KML_FILES", drives())}),
         "KmlResponse"},
        {"POI files", "ZORIVAN/MyPOIs",
         document({command("IMPORT_FILES",
                           mainFirst + poi + element("FileName", tree.path("pc/data/Fuel.csv")) +
                               element("DefaultFileToCopy", tree.path("pc/default.bmp")),
                           " Overwrite=\"true\""),
                   command("GET_FILES", drives() + poi)}),
         "GetFilesResponse"},
        {"POI icon", "ZORIVAN/MyPOIs",
         document({command("ADD_FILE", mainFirst + element("SearchingFolder", "ZORIVAN/MyPOIs") +
                                           element("OptionalExtension", "png;bmp") +
                                           element("FileName", tree.path("pc/star.bmp")) +
                                           element("FileNameAtDestination", "Fuel.csv"))}),
         ""},
        {"contacts", "ZORIVAN/Contacts",
         document({command("IMPORT_CONTACTS", element("StorageCardDriveLetter", base64("E:")) +
                                                  element("Contacts", base64(contacts)))}),
         ""},
    };
    // What killed runs leave: the long-name form and a negative tick count included.
    const std::vector<std::string> leftovers{"tour.kml.18273645.lorixpart", "Fuel.csv.-4455667.lorixpart",
                                             "contacts.txt.99.lorixpart", "123456.lorixpart"};
    // The user's own files, which only look like them.
    const std::vector<std::string> kept{"tour.kml.part", "notes.kml.old.lorixpart", "x.lorixpart.txt",
                                        "lorixpart"};
    // A leftover is a number and the ending lorixpart, with or without a file name in front. The
    // kept names each break that form: another ending, the word old in place of a number, text
    // after the ending, or no number at all. All four leftovers go into every folder, so
    // contacts.txt.99.lorixpart must vanish from Tracks too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Both storages get the files, although an import writes its data to one of them, so
        // cleaning only the target drive would fail.
        for (const char* drive : {"E/", "F/"}) {
            for (const std::string& name : leftovers)
                writeFileAt(tree.path(std::string(drive) + row.folder + "/" + name), std::string(4096, 'x'));
            for (const std::string& name : kept)
                writeFileAt(tree.path(std::string(drive) + row.folder + "/" + name), "mine");
        }
        ProcessResult result = run.runFileMode(row.run);
        ASSERT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
        // The contacts file lives on the main storage only.
        const std::vector<std::string> cleaned = std::string(row.kind) == "contacts"
                                                     ? std::vector<std::string>{"E/"}
                                                     : std::vector<std::string>{"E/", "F/"};
        for (const std::string& drive : cleaned) {
            for (const std::string& name : leftovers)
                EXPECT_FALSE(fileExists(tree.path(drive + row.folder + "/" + name))) << drive << name;
            // The content is compared and not only the existence, so a file that was replaced
            // under its old name fails as well.
            for (const std::string& name : kept)
                EXPECT_EQ(readFile(tree.path(drive + row.folder + "/" + name)), "mine") << drive << name;
        }
        // An empty string has the terminating zero as its first character, so this skips the rows
        // that have no list.
        if (*row.answer) {
            XmlSummary answer = run.answer(row.answer);
            ASSERT_TRUE(answer.valid());
            // A name may stand in the text of a child or in one of its attributes, so both are
            // searched.
            for (const auto& child : answer.children()) {
                EXPECT_EQ(child.text.find("lorixpart"), std::string::npos) << child.text;
                for (const auto& attribute : child.attributes)
                    EXPECT_EQ(attribute.second.find("lorixpart"), std::string::npos) << attribute.second;
            }
        }
    }
}

// Every name the file systems take (up to 255 bytes) is copied, replaced, exported and given an icon as
// a short one is, on the device and on the PC: a work name that would pass the limit goes beside the
// target in its short form, and the next copy of its kind removes either form a killed run left.
TEST_F(DataFilesE2E, NamesUpToTheFileSystemsLimitWorkAsShortOnes) {
    namespace fs = std::filesystem;
    const std::string mainFirst = "<StorageCardDriveLetter default=\"true\">" + base64("E:") +
                                  "</StorageCardDriveLetter>" + element("SecondDriveLetter", base64("F:"));
    const std::string poi = element("Extensions", "csv") + element("SearchingFolder", "ZORIVAN/MyPOIs") +
                            element("OptionalExtension", "png;bmp");
    writeFileAt(tree.path("pc/default.bmp"), "default icon");
    writeFileAt(tree.path("pc/star.bmp"), "star");
    const auto noWorkNames = [](const std::string& folder) {
        // directory_iterator throws for a folder that does not exist. A folder that was never made
        // holds no work files, so there is nothing to check.
        if (!fs::is_directory(folder))
            return;
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find("lorixpart"), std::string::npos) << entry.path();
    };
    // A name of `bytes` bytes ending in ".<extension>", with a two-byte letter so bytes are no letters.
    const auto nameOf = [](std::size_t bytes, const std::string& stem, const std::string& extension) {
        // The stem and the accented letter take three bytes for a stem of one letter, though they
        // show as two characters.
        const std::string start = stem + "\xC3\xA9";
        // For 100 bytes, stem t and extension kml, the filler is 100 - 3 - 1 - 3 = 93 letters,
        // which makes 100 with the dot and the extension. The length has to cover the fixed parts,
        // as the subtraction is unsigned and would wrap round.
        return start + std::string(bytes - start.size() - 1 - extension.size(), 'n') + "." + extension;
    };
    struct Row {
        const char* kind;
        std::function<void(std::size_t)> run;
    };
    // The functions capture the locals of this test by reference and are called before it ends, in
    // the loop at the bottom.
    const Row rows[] = {
        {"track imported, replaced, exported",
         [&](std::size_t bytes) {
             const std::string name = nameOf(bytes, "t", "kml");
             tree.makeFolder("pc/out");
             // The first pass creates the track and the second replaces it, so the work name is
             // needed once without and once with an old file in place.
             for (const char* content : {"<kml>first</kml>", "<kml>second</kml>"}) {
                 writeFileAt(tree.path("pc/" + name), content);
                 EXPECT_EQ(
                     run.runFileMode(document({command(
                                         "IMPORT_KML_FILE",
                                         drives() + element("LocalFilePath", base64(tree.path("pc/" + name))),
                                         " Overwrite=\"true\"")}))
                         .exitCode,
                     0);
                 EXPECT_EQ(readFile(tree.path("F/ZORIVAN/Tracks/" + name)), content);
             }
             EXPECT_EQ(run.runFileMode(document({command("EXPORT_KML_FILE",
                                                         drives() + element("FileName", name) +
                                                             element("DestinationFolderPath",
                                                                     base64(tree.path("pc/out"))))}))
                           .exitCode,
                       0);
             // Only the second content may arrive on the PC, which shows that the replaced track
             // was the one exported.
             EXPECT_EQ(readFile(tree.path("pc/out/" + name)), "<kml>second</kml>");
             noWorkNames(tree.path("F/ZORIVAN/Tracks"));
             noWorkNames(tree.path("pc/out"));
         }},
        {"POI file with its own icon, its icon changed, exported",
         [&](std::size_t bytes) {
             const std::string csv = nameOf(bytes, "p", "csv");
             // Cuts off the dot and the three letters of csv. The icon names built from this are
             // as long as the POI file's name, so they meet the limit too.
             const std::string base = csv.substr(0, csv.size() - 4);
             writeFileAt(tree.path("pc/data/" + csv), "1;2;Fuel\n");
             writeFileAt(tree.path("pc/data/" + base + ".png"), "own icon");
             tree.makeFolder("pc/out");
             // The whole life of a POI file runs in one document; if any step fails, the message
             // shows the exit code from the status report.
             const ProcessResult result = run.runFileMode(document({
                 command("IMPORT_FILES",
                         mainFirst + poi + element("FileName", tree.path("pc/data/" + csv)) +
                             element("DefaultFileToCopy", tree.path("pc/default.bmp")),
                         " Overwrite=\"true\""),
                 command("ADD_FILE", mainFirst + element("SearchingFolder", "ZORIVAN/MyPOIs") +
                                         element("OptionalExtension", "png;bmp") +
                                         element("FileName", tree.path("pc/star.bmp")) +
                                         element("FileNameAtDestination", csv)),
                 command("EXPORT_FILES", mainFirst + poi + element("FileName", csv) +
                                             element("DestinationFolder", tree.path("pc/out"))),
             }));
             EXPECT_EQ(result.exitCode, 0) << run.status().exitCode();
             EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/" + csv)), "1;2;Fuel\n");
             // The file's own png came first and ADD_FILE then set the star. The bmp must hold the
             // star, and the png must be gone.
             EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/" + base + ".bmp")), "star");
             EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/MyPOIs/" + base + ".png")));
             EXPECT_EQ(readFile(tree.path("pc/out/" + csv)), "1;2;Fuel\n");
             noWorkNames(tree.path("E/ZORIVAN/MyPOIs"));
             noWorkNames(tree.path("pc/out"));
         }},
        {"POI file without an icon of its own",
         [&](std::size_t bytes) {
             // Another stem than in the row before keeps these files apart from the ones that row
             // left on the device.
             const std::string csv = nameOf(bytes, "q", "csv");
             const std::string base = csv.substr(0, csv.size() - 4);
             // The plain folder has no icon beside the file, so the import has to fall back to
             // default.bmp and give it the long base name.
             writeFileAt(tree.path("pc/plain/" + csv), "5;6;Inn\n");
             EXPECT_EQ(run
                           .runFileMode(document(
                               {command("IMPORT_FILES",
                                        mainFirst + poi + element("FileName", tree.path("pc/plain/" + csv)) +
                                            element("DefaultFileToCopy", tree.path("pc/default.bmp")),
                                        " Overwrite=\"true\""),
                                command("GET_FILES", drives() + poi)}))
                           .exitCode,
                       0);
             EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/" + csv)), "5;6;Inn\n");
             EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/" + base + ".bmp")), "default icon");
             // The answer is searched as raw text, which covers element texts and attributes at
             // once.
             EXPECT_EQ(readFile(run.workFolder() + "/ud_GetFilesResponse.xml").find("lorixpart"),
                       std::string::npos);
             noWorkNames(tree.path("E/ZORIVAN/MyPOIs"));
         }},
        {"contacts beside leftovers of long names",
         [&](std::size_t bytes) {
             // What a killed run leaves for a long name, in both forms, goes with the next import.
             const std::string name = nameOf(bytes, "c", "txt");
             const std::string longForm = name.size() + 22 <= 255 ? name + ".1234567891234.lorixpart"
                                                                  : std::string("1234567891234.lorixpart");
             writeFileAt(tree.path("E/ZORIVAN/Contacts/" + longForm), "left over");
             EXPECT_EQ(run.runFileMode(document({command(
                                           "IMPORT_CONTACTS",
                                           element("StorageCardDriveLetter", base64("E:")) +
                                               element("Contacts", base64("<contacts><contact><name>Anna"
                                                                          "</name></contact></contacts>")))}))
                           .exitCode,
                       0);
             // The import still has to do its work: the contact arrives, and the leftover beside
             // it is gone.
             EXPECT_NE(readFile(tree.path("E/ZORIVAN/Contacts/contacts.txt")).find("Anna"),
                       std::string::npos);
             noWorkNames(tree.path("E/ZORIVAN/Contacts"));
         }},
    };
    // The ending .1234567891234.lorixpart has 24 bytes. Names of 100 and 228 bytes still fit with
    // it, the latter at 252. A name of 240 would reach 264, past the limit of 255, and one of 255
    // has no room for any ending.
    for (const std::size_t bytes : {std::size_t(100), std::size_t(228), std::size_t(240), std::size_t(255)}) {
        for (const Row& row : rows) {
            // The rows check inside functions, where a failure alone would not tell the case; the
            // trace adds the kind and the length. The tree is kept between lengths, and names of
            // different lengths don't collide.
            SCOPED_TRACE(std::string(row.kind) + ", " + std::to_string(bytes) + " bytes");
            row.run(bytes);
        }
    }
}

} // namespace
} // namespace ZorivanLorix
