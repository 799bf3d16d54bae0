// Every request of the command manager against the document LorixCLI finds in the segment: one row per
// command (attributes, encodings, child order), golden files for the package commands and contacts.
#include <QRegularExpression>

#include "tests/support/gui/CommandTestSupport.h"

namespace ZorivanLorix {
namespace {

// The command element in one line: its attributes (sorted), then each child in order, "name=text", with
// the child's own attributes in brackets and only the names of its children in braces.
QString describe(const QByteArray& document) {
    // A document that doesn't parse, or has another root, yields a marker text instead of a
    // failure here. No row expects such a text, so the comparison in the test fails and prints
    // what was found.
    QDomDocument parsed;
    if (!parsed.setContent(document))
        return QStringLiteral("(not XML)");
    if (parsed.documentElement().tagName() != QStringLiteral("CommandSequence"))
        return QStringLiteral("(root ") + parsed.documentElement().tagName() + QLatin1Char(')');
    // Only the first Command element is described. Without one the element is null, has neither
    // attributes nor children, and the result is an empty string.
    const QDomElement command = parsed.documentElement().firstChildElement(QStringLiteral("Command"));
    // The '@' tells an attribute from a child element in the finished line. The sort is by
    // character code, capitals first, so GET_INFO reads "@CommandName=GET_INFO |
    // @computeMapsInfo=1".
    auto attributesOf = [](const QDomElement& element) {
        QStringList attributes;
        const QDomNamedNodeMap map = element.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << QLatin1Char('@') + map.item(i).nodeName() + QLatin1Char('=') +
                              map.item(i).nodeValue();
        attributes.sort();
        return attributes;
    };
    QStringList parts = attributesOf(command);
    // Stepping from element to element skips comments and text between them, so a template's
    // layout doesn't matter here, while the order of the children does.
    for (QDomElement child = command.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        QString part = child.tagName();
        const QStringList attributes = attributesOf(child);
        if (!attributes.isEmpty())
            part += QLatin1Char('[') + attributes.join(QLatin1Char(' ')) + QLatin1Char(']');
        // A child with elements of its own shows just their names, as in
        // "defaultDeviceSettings7{files folders}"; their texts and attributes are not compared.
        if (!child.firstChildElement().isNull()) {
            QStringList names;
            for (QDomElement inner = child.firstChildElement(); !inner.isNull();
                 inner = inner.nextSiblingElement())
                names << inner.tagName();
            part += QLatin1Char('{') + names.join(QLatin1Char(' ')) + QLatin1Char('}');
        } else {
            // An empty child still shows up, as "name=", so an element that is present but empty
            // differs from one that is absent.
            part += QLatin1Char('=') + child.text();
        }
        parts << part;
    }
    return parts.join(QStringLiteral(" | "));
}

struct DocumentRow {
    const char* name;
    // Gets the fixture's manager when the row is run, so the table can be built before any request
    // is made.
    std::function<bool(CommandManager&)> request;
    QString expected; // "<root>" stands for the program tree's folder
    // Written to the device before each request. The empty default therefore also clears the style
    // that an earlier row has set.
    QString style = QString();
};

// For documents in which both drive elements follow each other without attributes. GET_CONTACTS
// carries just the first, and RESTORE_BACKUP puts an attribute on both, so these two rows spell
// them out.
const QString kDrives = QStringLiteral("StorageCardDriveLetter=RTo= | SecondDriveLetter=Rjo=");
// Fits only where SearchingFolder comes directly after Extensions. GET_FILES has OptionalExtension
// between them and ADD_FILE sends no Extensions, so both write their elements out.
const QString kPoiSettings = QStringLiteral("Extensions=csv | SearchingFolder=ZORIVAN/MyPOIs");

class CommandDocumentTest : public CommandTest {};

TEST_F(CommandDocumentTest, EachRequestSendsItsTemplateFilledAsTheBackEndReadsIt) {
    // Goes to restoreBackup() as plain XML and is expected back in base64, so its markup can't mix
    // with that of the document.
    const QString pending = QStringLiteral("<?xml version=\"1.0\"?><pendingAction>restore</pendingAction>");
    const DocumentRow rows[] = {
        {"ADD_FILE",
         [](CommandManager& m) {
             // The first argument becomes FileName and the second FileNameAtDestination. The blank
             // in the second stays as it is, since these elements carry plain text.
             return m.addFile(QStringLiteral("new.csv"), QStringLiteral("my pois.csv"));
         },
         "@CommandName=ADD_FILE | " + kDrives +
             " | FileName=new.csv | FileNameAtDestination=my pois.csv | OptionalExtension=png;bmp;PNG;BMP"
             " | SearchingFolder=ZORIVAN/MyPOIs"},
        {"DELETE_BACKUP", [](CommandManager& m) { return m.deleteBackup(QStringLiteral("Holiday & more")); },
         QStringLiteral("@CommandName=DELETE_BACKUP | BackupName=Holiday & more")},
        {"DELETE_FILES", [](CommandManager& m) { return m.deleteFiles(QStringLiteral("old.csv")); },
         "@CommandName=DELETE_FILES | " + kDrives + " | FileName=old.csv | " + kPoiSettings +
             " | OptionalExtension=png;bmp;PNG;BMP | OptionalDeleteExtension=csv.raw"
             " | OptionalSearchingFolder=ZORIVAN/MyPOIs"},
        {"DELETE_KML_FILE", [](CommandManager& m) { return m.deleteKmlFile(QStringLiteral("walk.kml")); },
         "@CommandName=DELETE_KML_FILE | " + kDrives + " | FileName=walk.kml"},
        {"EXPORT_FILES",
         [](CommandManager& m) {
             // The destination goes out as plain text here, while EXPORT_KML_FILE below sends its
             // folder in base64 and in an element of another name. The two must not be made alike
             // on one side only.
             return m.exportFiles(QStringLiteral("pois.csv"), QStringLiteral("/home/u/out dir"));
         },
         "@CommandName=EXPORT_FILES | " + kDrives + " | FileName=pois.csv | " + kPoiSettings +
             " | DestinationFolder=/home/u/out dir | OptionalExtension=png;bmp;PNG;BMP"},
        {"EXPORT_KML_FILE",
         [](CommandManager& m) {
             // The path has a letter outside ASCII, so the row also covers the character encoding
             // used before base64. In this document the drives come last, not first.
             return m.exportKmlFile(QStringLiteral("walk.kml"), QStringLiteral("/home/ü/out"));
         },
         "@CommandName=EXPORT_KML_FILE | FileName=walk.kml | DestinationFolderPath=" +
             base64Of(QStringLiteral("/home/ü/out")) + " | " + kDrives},
        {"GET_BACKUPS", [](CommandManager& m) { return m.getBackups(); },
         QStringLiteral("@CommandName=GET_BACKUPS")},
        {"GET_CONTACTS", [](CommandManager& m) { return m.getContacts(); },
         QStringLiteral("@CommandName=GET_CONTACTS | StorageCardDriveLetter=RTo=")},
        {"GET_FILES", [](CommandManager& m) { return m.getFiles(); },
         "@CommandName=GET_FILES | " + kDrives +
             " | Extensions=csv | OptionalExtension=png;bmp;PNG;BMP | SearchingFolder=ZORIVAN/MyPOIs"},
        {"GET_INFO", [](CommandManager& m) { return m.getInfo(true); },
         QStringLiteral("@CommandName=GET_INFO | @computeMapsInfo=1")},
        {"GET_KML_FILES", [](CommandManager& m) { return m.getKmlFiles(); },
         "@CommandName=GET_KML_FILES | " + kDrives},
        {"IMPORT_FILES",
         [](CommandManager& m) { return m.importFiles(QStringLiteral("/home/u/pois.csv"), true); },
         "@CommandName=IMPORT_FILES | @Overwrite=true | " + kDrives + " | FileName=/home/u/pois.csv | " +
             kPoiSettings +
             " | OptionalExtension=png;bmp;PNG;BMP | "
             "DefaultFileToCopy=<root>/share/Lorix/pixmaps/grfx/MyPOIs_TORMEL.png"
             " | OptionalDeleteExtension=csv.raw | OptionalSearchingFolder=ZORIVAN/MyPOIs",
         QStringLiteral("TORMEL")},
        {"IMPORT_FILES",
         [](CommandManager& m) { return m.importFiles(QStringLiteral("/home/u/pois.csv"), false); },
         "@CommandName=IMPORT_FILES | @Overwrite=false | " + kDrives + " | FileName=/home/u/pois.csv | " +
             kPoiSettings +
             " | OptionalExtension=png;bmp;PNG;BMP | "
             "DefaultFileToCopy=<root>/share/Lorix/pixmaps/grfx/MyPOIs.png"
             " | OptionalDeleteExtension=csv.raw | OptionalSearchingFolder=ZORIVAN/MyPOIs",
         QStringLiteral("tormel")},
        {"IMPORT_KML_FILE",
         [](CommandManager& m) { return m.importKmlFile(QStringLiteral("/home/u/my walk.kml"), false); },
         "@CommandName=IMPORT_KML_FILE | @Overwrite=false | " + kDrives +
             " | LocalFilePath=" + base64Of(QStringLiteral("/home/u/my walk.kml"))},
        {"MAKE_BACKUP", [](CommandManager& m) { return m.makeBackup(QStringLiteral("Holiday")); },
         "@CommandName=MAKE_BACKUP | BackupName=Holiday | " + kDrives},
        {"MOVE_BACKUP_FOLDER",
         [](CommandManager& m) {
             // The old folder comes first and the new one second, in the call as in the document.
             // Swapped arguments would show up, because the two paths differ.
             return m.moveBackupFolder(QStringLiteral("/old b"), QStringLiteral("/new b"));
         },
         QStringLiteral("@CommandName=MOVE_BACKUP_FOLDER | OldFolder=/old b | NewFolder=/new b")},
        {"MOVE_TEMP_FOLDER",
         [](CommandManager& m) {
             return m.moveTempFolder(QStringLiteral("/old t"), QStringLiteral("/new t"));
         },
         QStringLiteral("@CommandName=MOVE_TEMP_FOLDER | OldFolder=/old t | NewFolder=/new t")},
        {"REMOVE_DEVICE", [](CommandManager& m) { return m.removeDevice(); },
         "@CommandName=REMOVE_DEVICE | " + kDrives},
        {"RESTORE_BACKUP",
         [pending](CommandManager& m) { return m.restoreBackup(QStringLiteral("Holiday"), pending); },
         "@CommandName=RESTORE_BACKUP | BackupName=Holiday | StorageCardDriveLetter[@DisableFormat=true]=RTo="
         " | SecondDriveLetter[@DisableFormat=true]=Rjo= | IndicatorFileContent=" +
             base64Of(pending)},
        {"UPLOAD_FILES",
         [](CommandManager& m) {
             // The '&' has to be escaped exactly once in the document. Unescaped, the text would
             // not parse, and escaped twice it would read "&amp;" after parsing.
             return m.uploadFiles(QStringLiteral("https://reports.example.org/in?a=1&b=2"));
         },
         "@CommandName=UPLOAD_FILES | " + kDrives +
             " | UploadURL=https://reports.example.org/in?a=1&b=2 | defaultDeviceSettings7{files folders}"},
    };
    // Set before the first request because the documents depend on the flags: the RESTORE_BACKUP
    // row expects DisableFormat on both drives, while the next test sets no flags and expects
    // none.
    FeatureFlags::set(false, false, true, true);
    for (const DocumentRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Decides DefaultFileToCopy in the two IMPORT_FILES rows: "TORMEL" gives
        // MyPOIs_TORMEL.png, while "tormel" gives the plain MyPOIs.png, so the case of the letters
        // counts.
        devices.device.software.style = row.style;
        // Without this a run that records nothing would be compared with the document of the row
        // before.
        QFile::remove(tree.path(QStringLiteral("record/command.xml")));
        // A request that isn't accepted or doesn't end stops the whole test, so the rows after it
        // are not tried.
        ASSERT_TRUE(runToEnd([&] { return row.request(*manager); }));
        EXPECT_FALSE(manager->getStatus());
        EXPECT_TRUE(manager->isLastCommandOk());
        QString expected = row.expected;
        // cleanPath() drops a slash at the end of the tree's path, so "<root>/share" doesn't turn
        // into a double slash. Rows without the placeholder stay unchanged.
        expected.replace(QStringLiteral("<root>"), QDir::cleanPath(tree.path(QString())));
        EXPECT_EQ(describe(recorded(QStringLiteral("command.xml"))).toStdString(), expected.toStdString());
        EXPECT_TRUE(log->has(QStringLiteral("Starting ") + QLatin1String(row.name)));
    }
    // Checked after the loop, as only the UPLOAD_FILES row writes this entry. The log shows the
    // URL as it was passed in, without XML escaping.
    EXPECT_TRUE(log->has(QStringLiteral("Url for upload: https://reports.example.org/in?a=1&b=2")));
}

// The counterpart of the RESTORE_BACKUP row above: the drives carry no DisableFormat attribute,
// and an empty pending text leaves an empty IndicatorFileContent element instead of removing it.
TEST_F(CommandDocumentTest, WithoutFormatFlagsOrUploaderSettingsNothingIsAdded) {
    ASSERT_TRUE(runToEnd([&] { return manager->restoreBackup(QStringLiteral("B"), QString()); }));
    EXPECT_EQ(describe(recorded(QStringLiteral("command.xml"))).toStdString(),
              ("@CommandName=RESTORE_BACKUP | BackupName=B | " + kDrives + " | IndicatorFileContent=")
                  .toStdString());
}

// ---- golden documents ----

// The DOM writer orders attributes by a hash seeded per process: compared with each tag's attributes
// sorted, the rest byte for byte.
std::string sortedAttributes(const QByteArray& document) {
    // Matches only tags with at least one attribute: the name is group 1, the attributes group 2
    // and a closing slash group 3. Plain tags, end tags and the XML declaration pass through
    // untouched. Values must be in double quotes, and a tag with a blank before "/>" doesn't
    // match, so golden files have to be written without one.
    static const QRegularExpression tag(
        QStringLiteral("<([A-Za-z0-9_]+)((?:\\s+[A-Za-z0-9_]+=\"[^\"]*\")+)(/?)>"));
    static const QRegularExpression attribute(QStringLiteral("[A-Za-z0-9_]+=\"[^\"]*\""));
    QString text = QString::fromUtf8(document);
    QString out;
    // End of the last tag rewritten, as an offset into the input. For <C b="2" a="1"/>x the match
    // runs from 0 to 16, the output gets <C a="1" b="2"/>, last becomes 16, and the tail "x" is
    // added after the loop.
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringList attributes;
        // Searches just the attribute part of this tag, so text elsewhere that looks like an
        // attribute is not picked up.
        for (QRegularExpressionMatchIterator a = attribute.globalMatch(match.captured(2)); a.hasNext();)
            attributes << a.next().captured(0);
        attributes.sort();
        // First the text since the last tag, unchanged, then the tag with single blanks between
        // its attributes. Line breaks or extra blanks between attributes are thus evened out as
        // well and don't count as a difference.
        out += text.mid(last, match.capturedStart() - last) + QLatin1Char('<') + match.captured(1) +
               QLatin1Char(' ') + attributes.join(QLatin1Char(' ')) + match.captured(3) + QLatin1Char('>');
        last = match.capturedEnd();
    }
    // Adds whatever follows the last match. For a document without attributes this is the whole
    // text, since last is still 0.
    out += text.mid(last);
    return out.toStdString();
}

// Builds a package whose size and checksum fields are fixed, while URL and install XML contain the
// name, so a document that mixes up two packages can't match its golden file.
DownloadPackage_T package(const char* id, const char* index, const char* name, const char* required) {
    DownloadPackage_T p;
    p.id = QLatin1String(id);
    p.index = QLatin1String(index);
    p.name = QLatin1String(name);
    // The text makes the field easy to spot, should it turn up in a recorded document.
    p.description = QStringLiteral("not sent");
    p.required = QLatin1String(required);
    p.fileSize = QStringLiteral("1024");
    p.fileSizeUncompressed = QStringLiteral("4096");
    p.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The '&' makes each document with this URL depend on correct escaping.
    p.url =
        QStringLiteral("http://download.example.org/") + QLatin1String(name) + QStringLiteral(".zip?x=1&y=2");
    // The record holds its install XML already in base64, so this is the form the manager is
    // given.
    p.installXML = base64Of(QStringLiteral("<install>") + QLatin1String(name) + QStringLiteral("</install>"));
    return p;
}

// Fixture for documents compared as a whole with a stored file. The settings, packages and device
// set here are part of what the golden files contain, so a change to one of them calls for new
// golden files.
class GoldenDocumentTest : public CommandTest {
protected:
    void SetUp() override {
        // Goes first, because the lines below read and change the store of the base fixture.
        CommandTest::SetUp();
        UserSettingsRecord user = store->getUserSettings();
        // With the system's settings off, the proxy comes from the fixed values below, and the
        // documents don't depend on the machine the test runs on.
        user.proxy.useSystemSettings = false;
        user.proxy.host = QStringLiteral("proxy.example.org");
        user.proxy.port = QStringLiteral("3128");
        user.proxy.user = QStringLiteral("ann");
        user.proxy.password = QStringLiteral("s3cret|x");
        store->setUserSettings(user);
        // The indexes come as 10, 2, 9. That is also their order as text, while by number it would
        // be 2, 9, 10, so the position of the packages in a document shows whether they were
        // ordered by number.
        packages = {package("p3", "10", "Maps", "false"), package("p1", "2", "Voices", "true"),
                    package("p2", "9", "Alerts", "false")};
        restoreDevice.driveLetter = QStringLiteral("G:");
        restoreDevice.secondDriveLetter = QStringLiteral("H:");
    }
    // Compares the document of the latest run, so it has to follow its run directly: the next one
    // records under the same name. Both sides are normalised, which frees the golden file from any
    // order of attributes. The file name is added to the message because every comparison fails on
    // the same line.
    void expectGolden(const char* file) {
        const QByteArray golden =
            tree.read(QStringLiteral(LORIX_SOURCE_DIR "/tests/gui/backend/golden/") + QLatin1String(file));
        EXPECT_EQ(sortedAttributes(recorded(QStringLiteral("command.xml"))), sortedAttributes(golden))
            << file;
    }

    QVector<DownloadPackage_T> packages;
    GETINFORESPONSEFORDRIVE_T restoreDevice;
    const QString pending = QStringLiteral("<?xml version=\"1.0\"?>\n<pendingAction>x</pendingAction>\n");
};

TEST_F(GoldenDocumentTest, PackageCommandsAndContactsMatchTheirGoldenDocuments) {
    // Set once for all the golden files below; they hold only for this combination of flags.
    FeatureFlags::set(false, false, true, false);
    ASSERT_TRUE(runToEnd([&] { return manager->checkSize(packages); }));
    expectGolden("check_size.xml");
    ASSERT_TRUE(runToEnd([&] { return manager->checkSizeRestoreDevice(packages, restoreDevice); }));
    expectGolden("check_size_restore_device.xml");
    ASSERT_TRUE(runToEnd([&] { return manager->installPackage(packages, true, true, pending); }));
    expectGolden("install_package.xml");
    ASSERT_TRUE(runToEnd([&] { return manager->installLorix(packages[0]); }));
    expectGolden("install_lorix.xml");
    ASSERT_TRUE(runToEnd([&] { return manager->restoreDevice(packages, restoreDevice, false, pending); }));
    expectGolden("restore_device.xml");
    CONTENT_T content;
    content.name = QStringLiteral("Maps");
    content.company = QStringLiteral("Zorivan");
    content.version = QStringLiteral("2024.1");
    ASSERT_TRUE(runToEnd([&] { return manager->uninstallPackage(content, pending); }));
    expectGolden("uninstall_package.xml");

    // The three contacts cover a name with characters XML must escape, an ordinary name and an
    // empty one.
    ContactPointerListPtr contacts(new std::list<boost::shared_ptr<ContactData>>);
    for (const char* name : {"Ann & Bob <home>", "Chris", ""}) {
        boost::shared_ptr<ContactData> contact(new ContactData);
        contact->setName(QString::fromUtf8(name));
        contacts->push_back(contact);
    }
    // The list holds shared pointers, so a change through front() or back() reaches the contact
    // itself. The first gets several fields, "Chris" stays with a name alone, and the nameless
    // last one has only a mobile number.
    contacts->front()->setCountryCode(QStringLiteral("DEU"));
    contacts->front()->setBusinessTelephone(QStringLiteral("+49 1"));
    contacts->front()->setBusiness2Telephone(QStringLiteral("+49 2"));
    contacts->back()->setMobileTelephone(QStringLiteral("+43 660"));
    ASSERT_TRUE(runToEnd([&] { return manager->importContacts(contacts); }));
    expectGolden("import_contacts.xml");
}

} // namespace
} // namespace ZorivanLorix
