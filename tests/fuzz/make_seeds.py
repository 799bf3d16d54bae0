#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/). Run again after changing
it; inputs a fuzzing run found and fixed are added to the corpus folders by hand (crash-*), and this
script leaves those alone."""

import base64
import hashlib
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def b64(text):
    if isinstance(text, str):
        text = text.encode("utf-8")
    return base64.b64encode(text).decode("ascii")


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def read(relative):
    with open(os.path.join(ROOT, relative), "rb") as f:
        return f.read()


def zipped(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2019, 5, 17, 13, 42, 10))
            info.compress_type = method
            z.writestr(info, data)
    return buffer.getvalue()


# ---- the argument ----
for i, text in enumerate(["ZORIVANLorix_seg|/tmp/lorix-temp|/tmp/lorix-backups",
                          "/tmp/commands.xml|/tmp/t|/tmp/b|/tmp/log.txt",
                          "\"a\"|\"b\"|\"c\"", "only|two", "a|b|c|d|e", "  \"\"  ",
                          "Ürlaub|/tmp/ü|/tmp/ß"]):
    write("argument_decoder", "arg%d" % i, b64(text))
write("argument_decoder", "not-base64", "@@@###")
write("argument_decoder", "padding", "YQ=")

# ---- install descriptions ----
SOFTWARE = ("<install><update install_location=\"storage_for_software\"><company>Z</company><name>Nav</name>"
            "<version>1</version><file><local>a.bin</local><client>ZORIVAN/a.bin</client></file></update>"
            "</install>")
CARD = ("<install><update install_location=\"storage_for_content\"><company>Z</company><name>Map</name>"
        "<version>1</version><file><local>m.map</local><client>ZORIVAN/MAP/m.map</client></file></update>"
        "</install>")
FULL = """<?xml version="1.0" encoding="UTF-8"?>
<install version="2.5">
  <extraSpaceSoftware>1048576</extraSpaceSoftware>
  <extraSpaceContent>2048</extraSpaceContent>
  <update install_location="storage_for_software" update_size="5000" temporary="true">
    <company>Zorivan</company><name>Navigation</name><version>7.1</version>
    <update>3</update><uninstall>1</uninstall>
    <file file_size="1234" hash_key="ABCDEF"><local>bin/app.bin</local><client updateflag="0" platform="2">ZORIVAN\\app.bin</client></file>
    <file><local>bin/once.bin</local><client updateflag="1">ZORIVAN/once.bin</client></file>
    <file><local></local><client updateflag="4">ZORIVAN/old.bin</client></file>
    <file><local/><client updateflag="8">\\ZORIVAN\\OldTree</client></file>
    <xmlentry><file>ZORIVAN/settings.xml</file>
      <key creationflag="2"><base>/settings</base><condition>lang</condition><alter>a</alter><alter>b</alter></key>
    </xmlentry>
  </update>
  <update install_location="storage_for_content" update_size="700" temporary="true">
    <company>Zorivan</company><name>Map Europe</name><version>2024.1</version>
    <file><local>Europe.map</local><client>ZORIVAN/MAP/Europe.map</client></file>
  </update>
</install>
"""
write("install_xml", "software.xml", SOFTWARE)
write("install_xml", "card.xml", CARD)
write("install_xml", "full.xml", FULL)
write("install_xml", "climbing.xml", SOFTWARE.replace("ZORIVAN/a.bin", "../../etc/a.bin"))
write("install_xml", "drive.xml", SOFTWARE.replace("ZORIVAN/a.bin", "C:\\Windows\\a.bin"))
for name, text in [("full.xml", FULL), ("comments-and-sections.xml",
                   "<?xml version='1.0'?><a x='1'><!-- c --><b>t &amp; &#65;</b><![CDATA[ <c> ]]><!u></a>"),
                   ("stray-end.xml", "<a/></b>not read <<<"), ("bom.xml", "\ufeff<a>\r\n t </a>")]:
    write("xml_scan", name, text)
write("install_xml", "remove-root.xml", SOFTWARE.replace("<client>", "<client updateflag=\"8\">")
      .replace("ZORIVAN/a.bin", "\\"))

# ---- command documents ----
def command(name, body="", attributes=""):
    return "<Command CommandName=\"%s\"%s>%s</Command>" % (name, attributes, body)


def element(name, value):
    return "<%s>%s</%s>" % (name, value, name)


def document(*commands):
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>" + "".join(commands) + \
        "</CommandSequence>\n"


def content(description, url="http://127.0.0.1:8080/p/nav.zip?id=1"):
    return ("<content>" + element("fileSize", "5000") + element("fileSizeUncompressed", "6000") +
            element("md5", "0123456789ABCDEF0123456789ABCDEF") + element("sha1", "sha") + element("index", "3") +
            element("url", url) + element("name", "Navigation") + element("description", "d") +
            element("installXML", b64(zipped([("install.xml", description)]))) + element("id", "pkg-1") +
            "</content>")


drive_e = element("StorageCardDriveLetter", b64("E:"))
drive_f = element("SecondDriveLetter", b64("F:"))
indicator = element("IndicatorFileContent", b64("<action>install</action>"))
seeds = {
    "get_info": document(command("GET_INFO", attributes=" computeMapsInfo=\"1\"")),
    "backups": document(command("GET_BACKUPS"), command("MAKE_BACKUP", drive_e + drive_f),
                        command("DELETE_BACKUP", element("BackupName", b64("Backup 1")))),
    "restore": document(command("RESTORE_BACKUP", element("BackupName", b64("b1")) + drive_e + indicator)),
    "move": document(command("MOVE_BACKUP_FOLDER", element("OldFolder", b64("/tmp/old")) +
                             element("NewFolder", b64("/tmp/new"))),
                     command("MOVE_TEMP_FOLDER", element("OldFolder", b64("/tmp/a")) +
                             element("NewFolder", b64("/tmp/b")))),
    "files": document(command("GET_FILES", drive_e + drive_f + element("SearchingFolder", b64("Music")) +
                              element("Extensions", b64("mp3;ogg"))),
                      command("IMPORT_FILES", drive_e + element("FileName", b64("/tmp/x.csv")) +
                              element("DestinationFolder", b64("POI")), " Overwrite=\"true\""),
                      command("DELETE_FILES", drive_e + element("FileName", b64("POI\\x.csv")))),
    "kml": document(command("GET_KML_FILES", drive_e),
                    command("IMPORT_KML_FILE", drive_e + element("LocalFilePath", b64("/tmp/t.kml"))),
                    command("EXPORT_KML_FILE", drive_e + element("FileName", b64("t.kml")) +
                            element("DestinationFolderPath", b64("/tmp/out")))),
    "contacts": document(command("GET_CONTACTS", drive_e),
                         command("IMPORT_CONTACTS", drive_e + element("Contacts", b64("Anna;Main St 1")))),
    "device": document(command("REMOVE_DEVICE", drive_e + element("ForceDismount", "true")),
                       command("CHECK_DISK", drive_e + element("FixErrors", "true"))),
    "install": document(command("INSTALL_PACKAGE", drive_e + drive_f +
                                "<httpProxy><proxyHost>%s</proxyHost><proxyPort>%s</proxyPort></httpProxy>"
                                % (b64("proxy.local"), b64("3128")) + indicator +
                                "<PackageSequence>" + content(SOFTWARE) + content(CARD) + "</PackageSequence>",
                                " LocalInstall=\"0\" NotRunMoveMap=\"true\" CheckHashFile=\"TRUE\"")),
    "check_size": document(command("CHECK_SIZE", drive_e + "<PackageSequence>" + content(FULL) +
                                   "</PackageSequence>")),
    "uninstall": document(command("UNINSTALL_PACKAGE", drive_e + indicator +
                                  "<UninstallPackage CompanyName=\"Z\" ProductName=\"Nav\" "
                                  "ProductVersion=\"1\"/>")),
    "upload": document(command("UPLOAD_FILES", drive_e + element("UploadURL", b64("http://127.0.0.1:1/up")) +
                               "<defaultDeviceSettings7><file>ZORIVAN/MIS.txt</file></defaultDeviceSettings7>")),
    "add_file": document(command("ADD_FILE", drive_e + element("FileName", b64("/tmp/a.txt")) +
                                 element("FileNameAtDestination", b64("a.txt")))),
}
# An install description that inflates past the readers' limit (16 MiB).
DESCRIPTION_BOMB = b"<install><!--" + b"\x00" * (17 << 20)
seeds["description_bomb"] = document(command("INSTALL_PACKAGE", drive_e + "<PackageSequence>" +
                                             content(DESCRIPTION_BOMB) + "</PackageSequence>",
                                             " LocalInstall=\"0\""))
for name, text in seeds.items():
    write("command_document", name + ".xml", text)
write("command_document", "truncated.xml", seeds["install"][:300])

# ---- XML paths ----
xml_doc = read("tests/cli/data/fixtures/backup_description.xml").decode("utf-8")
for i, path in enumerate(["BackupContents/backup/name", "BackupContents/BackupFiles/File@path",
                          "BackupContents/BackupFiles/File[1]&@size", "a@x='v'/b", "/Command/FolderPath",
                          "BackupContents/backup/size", "a&@attr&child", "x[99999999999]/y", "a@x='"]):
    write("xml_path", "path%d" % i, path + "\n" + xml_doc)
write("xml_path", "command", "/Command/BackupName\n" + seeds["restore"])

# ---- updates.xml and version.xml ----
for name in ["updates_device.xml", "updates_golden.xml", "updates_maps.xml"]:
    write("updates_xml", name, read("tests/cli/device/data/" + name))
for name in ["version_qx6.xml", "version_zorivan.xml"]:
    write("version_xml", name, read("tests/cli/device/data/" + name) + b"\0" +
          read("tests/cli/device/data/updates_maps.xml"))
write("version_xml", "map-beside.xml", read("tests/cli/device/data/version_zorivan.xml") + b"\0" +
      read("tests/cli/device/data/updates_maps.xml").replace(b"ZORIVAN", b"..", 1))

# ---- backup descriptions ----
write("backup_description", "fixture.xml", xml_doc)
write("backup_description", "listed.xml", xml_doc.replace(
    "storage_for_content\\Music\\song.mp3", "storage_for_content\\ZORIVAN\\MAP\\a.map"))
write("backup_description", "climbing.xml", xml_doc.replace(
    "storage_for_content\\Music\\song.mp3", "..\\outside.txt"))
write("backup_description", "rooted.xml", xml_doc.replace(
    "storage_for_content\\Music\\song.mp3", "\\etc\\passwd"))

# ---- archives ----
write("zip_extract", "plain.zip", zipped([("install.xml", SOFTWARE), ("ZORIVAN/a.bin", b"\x00" * 300)]))
write("zip_extract", "stored.zip", zipped([("a.txt", "hello")], zipfile.ZIP_STORED))
write("zip_extract", "folders.zip", zipped([("ZORIVAN/", ""), ("ZORIVAN/MAP/m.map", "map")]))
write("zip_extract", "climbing.zip", zipped([("../../../escaped.txt", "x"), ("..\\..\\escaped2.txt", "y")]))
write("zip_extract", "rooted.zip", zipped([("/tmp/lorix-rooted.txt", "x"), ("//server/x", "y"),
                                            ("C:/x.txt", "z")]))
write("zip_extract", "bomb.zip", zipped([("zeros.bin", b"\x00" * 200000)]))
write("zip_extract", "description-bomb.zip", zipped([("install.xml", DESCRIPTION_BOMB)]))

# ---- HTTP answers ----
package = b"PK\x03\x04 the package the downloader expects"
for name, text in {
    "ok": b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(package) + package,
    "partial": b"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/46\r\n\r\n" + package[:10],
    "not-found": b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    "redirect": b"HTTP/1.1 301 Moved\r\nLocation: http://elsewhere/\r\n\r\n",
    "garbage": b"SSH-2.0-OpenSSH_9.2\r\n",
    "no-head-end": b"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n",
    "too-long": b"HTTP/1.1 200 OK\r\n\r\n" + package + package,
    "huge-code": b"HTTP/1.1 99999999999 X\r\n\r\n",
    "lf-only": b"HTTP/1.1 200 OK\nContent-Length: 46\n\n" + package,
}.items():
    write("http_response", name, text)

# ---- a backup of the scratch device, to restore ----
restorable = """<?xml version="1.0" encoding="UTF-8"?>
<BackupContents>
    <backup>
        <name>B1</name>
        <brand>Zorivan</brand>
        <platform>NX</platform>
        <version>5.2</version>
        <creationdate>2024-05-07</creationdate>
        <size>12</size>
        <hardwareID>HW-1</hardwareID>
        <deviceUID>P-HW-1</deviceUID>
        <personalBackup>true</personalBackup>
        <converted>false</converted>
    </backup>
    <BackupFiles>
        <File path="storage_for_software\\ZORIVAN\\version.xml" size="9" hash=""/>
        <File path="storage_for_content\\ZORIVAN\\MAP\\a.map" size="3" hash=""/>
    </BackupFiles>
</BackupContents>
"""
write("backup_description", "restorable.xml", restorable)
write("backup_description", "restorable-full.xml", restorable.replace(
    "<personalBackup>true", "<personalBackup>false"))
write("backup_description", "restorable-climbing.xml", restorable.replace(
    "storage_for_content\\ZORIVAN\\MAP\\a.map", "storage_for_content\\..\\..\\outside.txt"))

# ---- account-server answers: the first byte picks the reader (its number in server_answers.cpp) ----
def answer(code, payload, root="updateResponse"):
    return "<%s><status><resultCode>%s</resultCode></status>%s</%s>" % (root, code, payload, root)


for index, name, text in [
    (0, "result-code", answer("100", "")),
    (1, "privileges", answer("100", "<privileges><p>SHOP</p><p/><p>DRF</p></privileges>")),
    (2, "latest-map", answer("217", "<latestMap><latestVersion>2</latestVersion>"
                                    "<updateUntil>2013-03-01T00:00:00</updateUntil></latestMap>")),
    (3, "client-info", answer("100", "<clientInfo><media><m><mediaType>image/adv-banner</mediaType>"
                                     "<url>http://127.0.0.1:9/b.png</url><link>x</link></m></media>"
                                     "<featureFlags><f>DISABLE_BACKUP</f><f>disable_backup</f></featureFlags>"
                                     "</clientInfo>")),
    (4, "upload-url", answer("100", "<ftpUploadURL>http://127.0.0.1:9/up</ftpUploadURL>")),
    (5, "device-information", answer("100", "<deviceInformation><x/><deviceInfo><clientType>A_B</clientType>"
                                            "</deviceInfo><other/></deviceInformation>")),
    (6, "website", "<websiteResponse><responseStatus><c>100</c></responseStatus><url>https://s</url>"
                   "</websiteResponse>"),
    (7, "content-list", answer("100", "<contentList><contentItems><contentItem><id>C1</id></contentItem>"
                                      "</contentItems></contentList>")),
    (8, "wrong-root", answer("100", "", root="UpdateResponse")),
    (9, "empty-root", "<updateResponse/>"),
    (7, "content-list-full", answer("100", "<contentList><contentItems><contentItem><id>C1</id><name>Eu<b>r</b>o"
                                           "</name><productKeys><productKey>K</productKey><x>K2</x></productKeys>"
                                           "<downloadPackages><downloadPackage><id>P</id><installXML>i</installXML>"
                                           "</downloadPackage></downloadPackages></contentItem><!-- c --><other/>"
                                           "</contentItems><categoryItems><categoryItem><id>G</id><contentItemID>C1"
                                           "</contentItemID><contentItemID>C2</contentItemID></categoryItem>"
                                           "</categoryItems><additionalContent><additionalContentGroup><name>A"
                                           "</name><additionalContentItems><additionalContentItem><id>X</id>"
                                           "<contentItem><id>C9</id></contentItem><dependencies><d>C1</d>"
                                           "</dependencies></additionalContentItem></additionalContentItems>"
                                           "</additionalContentGroup></additionalContent></contentList>")),
    (8, "content-url", answer("100", "<contentURL><c><p><id>P1</id><url>http://h/p.zip</url><installXml>i"
                                     "</installXml></p><p/></c></contentURL>")),
    (8, "content-url-no-container", answer("100", "<contentURL><p><id>P1</id></p><p/></contentURL>")),
    (9, "registration-list", answer("100", "<registrationList><r><id>R1</id><drfSupported>true</drfSupported>"
                                           "</r><r/>text</registrationList>")),
    (10, "software-version", answer("100", "<softwareVersion><clientVersion>3.6</clientVersion><file><url>u"
                                           "</url></file></softwareVersion>")),
    (11, "software-version2", answer("100", "<softwareVersion2><downloadPackage><id>S</id></downloadPackage>"
                                            "<releaseNotes>r</releaseNotes></softwareVersion2>")),
    (12, "registration", answer("203", "<registration><id>R3</id><hardwareID>H</hardwareID></registration>")),
    (13, "additional-registration", answer("100", "<registration><id>R1</id></registration>")),
    (14, "drf-package", answer("100", "<drfPackage><c><p><id>D1</id><index>1</index></p></c><installNotes>n"
                                      "</installNotes></drfPackage>")),
    (14, "drf-package-notes-first", answer("100", "<drfPackage><installNotes>n</installNotes></drfPackage>")),
]:
    write("server_answers", name, bytes([index]) + text.encode("utf-8"))


# ---- GET_INFO answers as the back end writes them ----
def removable(kind, body):
    return '<removable type="%s">%s</removable>' % (kind, body)


def info_answer(*devices):
    return '<?xml version="1.0" encoding="UTF-8"?>\n<LorixCLI>%s</LorixCLI>\n' % "".join(devices)


SPACE = "<space><total>8000000000</total><free>5000000000</free></space>"
SOFTWARE = ("<software><brand>ZORIVAN</brand><platform>NX4</platform><version>5.2.0</version>"
            "<hardwareID>HW</hardwareID><gts>g</gts><deviceUID>U</deviceUID><IMEI/><style>TORMEL</style>"
            "<contents><content><company>Z</company><name>Voices</name><version>1</version>"
            "<category>voice</category><deletable>1</deletable></content></contents>"
            "<maps><map><name>City</name><file>ZORIVAN/MAP/City.map</file><md5SumFirst100kb/>"
            "<size>150000</size><deletable>0</deletable><company>Z</company><version>1</version>"
            "<storageForSoftware>false</storageForSoftware></map></maps>"
            "<serialNumber>439041101</serialNumber></software>")
SINGLE = removable("single", "<kml>yes</kml><driveletter>E:</driveletter><name>NAVI</name><writeable>1</writeable>"
                             "<serialNumber>439041101</serialNumber>" + SPACE + "<MIS/>" + SOFTWARE)
MULTIPLE = removable("multiple",
                     '<disks><disk type="storage_for_software"><driveletter>E:</driveletter><name>NAVI</name>'
                     "<serialNumber>1</serialNumber>" + SPACE + '</disk><disk type="storage_for_content">'
                     "<driveletter>F:</driveletter><name>CARD</name><serialNumber>2</serialNumber>" + SPACE +
                     "</disk></disks><kml>no</kml><driveletter>E:</driveletter><name/>" + SOFTWARE +
                     "<seconddriveletter>F:</seconddriveletter>" + SPACE + SPACE)
for name, text in [
    ("single", info_answer(SINGLE)),
    ("internal-and-card", info_answer(MULTIPLE)),
    ("two-devices", info_answer(SINGLE, MULTIPLE)),
    ("no-device", info_answer()),
    ("card-letter-only", info_answer(removable("multiple", '<disks><disk><driveletter>G:</driveletter>'
                                                           '<serialNumber>12345</serialNumber></disk></disks>'
                                                           '<seconddriveletter>G:</seconddriveletter>'))),
    ("status", '<LorixCLI><stat>2</stat><exitCode>1024</exitCode><PATH>E:\\</PATH></LorixCLI>'),
]:
    write("getinfo_answer", name, text.encode("utf-8"))


# ---- documents of up to 1 MiB (the GUI's targets run with that input length) ----
MIB = 1024 * 1024


def deep(root, limit):
    """A document of at most `limit` bytes whose root holds as many nested elements as fit."""
    levels = (limit - len("<%s></%s>" % (root, root))) // len("<a></a>")
    return "<%s>%s%s</%s>" % (root, "<a>" * levels, "</a>" * levels, root)


def wide(root, item, limit):
    """A document of at most `limit` bytes whose root holds `item` as often as fits."""
    count = (limit - len("<%s></%s>" % (root, root))) // len(item)
    return "<%s>%s</%s>" % (root, item * count, root)


CONTENT_ITEM = "<contentItem><id>C1</id><name>Europe</name><releaseNotes>%s</releaseNotes></contentItem>" % ("n" * 200)
write("server_answers", "deep-content-list", bytes([7]) + deep("updateResponse", MIB - 1).encode("utf-8"))
write("server_answers", "never-closed", bytes([7]) + ("<updateResponse>" + "<a>" * 300000).encode("utf-8"))
ITEMS = CONTENT_ITEM * ((MIB - 200) // len(CONTENT_ITEM))
write("server_answers", "wide-content-list",
      bytes([7]) + answer("100", "<contentList><contentItems>%s</contentItems></contentList>" % ITEMS).encode("utf-8"))
write("getinfo_answer", "deep", deep("LorixCLI", MIB).encode("utf-8"))
write("getinfo_answer", "wide", wide("LorixCLI", SINGLE, MIB).encode("utf-8"))

# ---- the guarded reader: the first byte picks the kind (its position in guarded_xml.cpp) ----
DEVICE_FILE, START_DOCUMENT, SERVER_ANSWER, BACKEND_ANSWER, CONTACTS, PROGRAM_FILE = range(6)
for kind, name, text in [
    (DEVICE_FILE, "action-record", '<?xml version="1.0" encoding="utf-8"?>\n<lorixAction>\n'
                                   " <actionType>INSTALL_PACKAGE</actionType>\n <packageName>Alps</packageName>\n"
                                   "</lorixAction>\n"),
    (START_DOCUMENT, "start-document", "<lorixStart><action><name>DOWNLOAD</name><URL>/x</URL><extraStringParams>"
                                       "<p><key>K</key><value>V</value></p></extraStringParams></action>"
                                       "</lorixStart>"),
    (PROGRAM_FILE, "entities", '<!DOCTYPE r [<!ENTITY e "<b>e</b>">]><r>&e;&e;<p:x q:y="1"/></r>'),
    (CONTACTS, "feed", "<feed><entry><title>Anna</title><gd:structuredPostalAddress><gd:street>Main 1"
                       "</gd:street></gd:structuredPostalAddress></entry></feed>"),
    (SERVER_ANSWER, "deep", deep("r", MIB - 1)),
    (DEVICE_FILE, "wide-device-file", wide("lorixAction", "<x>1</x>", MIB - 1)),
    (BACKEND_ANSWER, "wide-backend-answer", wide("LorixCLI", SINGLE, MIB - 1)),
    # Hostile documents refused before the XML reader: attribute definitions the reader compares each with
    # every earlier one, in one list and in one list each; a document type without an internal subset;
    # attributes written in UTF-7 behind a line break after "encoding="; UTF-16 with its mark.
    (SERVER_ANSWER, "attribute-definitions-one-list",
     "<!DOCTYPE r [<!ATTLIST z%s>]><r/>" % "".join(' a%d CDATA ""' % i for i in range(60000))),
    (CONTACTS, "attribute-definitions-many-lists",
     "<!DOCTYPE r [%s]><r/>" % "".join('<!ATTLIST z a%d CDATA "">' % i for i in range(37000))),
    (PROGRAM_FILE, "document-type-without-subset", '<?xml version="1.0"?>\n<!DOCTYPE r SYSTEM "r.dtd">\n<r/>'),
    (SERVER_ANSWER, "utf7-after-line-break",
     "<?xml version='1.0' encoding=\n'UTF-7'?>+ADw-r%s/+AD4-" % "".join(" a%d+AD0-''" % i for i in range(60000))),
]:
    write("guarded_xml", name, bytes([kind]) + text.encode("utf-8"))
write("guarded_xml", "utf16-with-mark", bytes([DEVICE_FILE]) + "\ufeff<r a='1'/>".encode("utf-16-le"))
# Documents in an encoding of one byte per character, which the kinds that outside writers write take once
# decoded: a start document in windows-1252, and a server answer in ISO-8859-1 with a document type behind.
write("guarded_xml", "windows-1252-start-document", bytes([START_DOCUMENT]) + (
    '<?xml version="1.0" encoding="windows-1252"?>\n<lorixStart><action><name>SHOP</name><URL>/\u20accaf\xe9'
    "</URL></action></lorixStart>").encode("cp1252"))
write("guarded_xml", "latin1-with-document-type", bytes([SERVER_ANSWER]) +
      "<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE r><r>\xe4</r>".encode("latin-1"))


# ---- wide documents: kind, repetitions (two bytes, little-endian, times 1 + byte 3 % 64), then head,
# fragment and tail separated by zero bytes (see xml_width.cpp) ----
def width_seed(kind, repetitions, factor, head, fragment, tail):
    return (bytes([kind, repetitions & 0xFF, repetitions >> 8, factor - 1]) + head.encode("utf-8") + b"\0" +
            fragment.encode("utf-8") + b"\0" + tail.encode("utf-8"))


ATTRIBUTES_64 = "".join(" a%d=''" % i for i in range(64))
for name, seed in [
    # One element at the attribute limit, and one past it.
    ("attributes-at-limit", width_seed(SERVER_ANSWER, 1, 1, "<r", ATTRIBUTES_64, "/>")),
    ("attributes-past-limit", width_seed(SERVER_ANSWER, 1, 1, "<r a=''", ATTRIBUTES_64, "/>")),
    # Many attributes of one name, and attributes after quotes in text, comments and sections.
    ("one-name", width_seed(DEVICE_FILE, 200, 1, "<r", " a='1'", "/>")),
    ("quotes-before", width_seed(START_DOCUMENT, 65, 1, "<r>it's \"<!-- ' --><![CDATA[ \" ]]><?p ' ?><b x='>'",
                                 " a=''", "/></r>")),
    # Empty elements side by side up to and past the element limit of a device file (2,048).
    ("siblings", width_seed(DEVICE_FILE, 1024, 2, "<r>", "<a/>", "</r>")),
    # Elements out of entities, and an element out of an entity with many attributes.
    ("entity-elements", width_seed(START_DOCUMENT, 1000, 1, "<!DOCTYPE r [<!ENTITY e \"<b/><b/>\">]><r>", "&e;",
                                   "</r>")),
    ("entity-attributes", width_seed(PROGRAM_FILE, 70, 1, "<!DOCTYPE r [<!ENTITY e \"&#60;b", " x&#61;''",
                                     "/>\">]><r>&e;</r>")),
    # Elements at the attribute limit until the document's attributes run out (server answer: 262,144).
    ("wide-elements", width_seed(SERVER_ANSWER, 4200, 1, "<r>", "<b%s/>" % ATTRIBUTES_64, "</r>")),
    # A feed entry repeated, as the contacts feed comes.
    ("feed", width_seed(CONTACTS, 1000, 1, "<feed xmlns:gd='g'><title>Contacts</title>",
                        "<entry><id>urn:1</id><title>Anna</title><gd:structuredPostalAddress rel='h'>"
                        "<gd:formattedAddress>Main Street 1, Town</gd:formattedAddress>"
                        "</gd:structuredPostalAddress></entry>", "</feed>")),
]:
    write("xml_width", name, seed)


# ---- pictures from outside, as the one reader takes them (see outside_picture.cpp) ----
# A progressive JPEG of 16 x 8 pixels as Qt's writer makes it (10 scans).
JPEG = base64.b64decode("/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjL/wgARCAAIABADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAT/xAAUAQEAAAAAAAAAAAAAAAAAAAAE/9oADAMBAAIQAxAAAAGeAab/xAAVEAEBAAAAAAAAAAAAAAAAAAAQFP/aAAgBAQABBQKg/8QAGBEAAgMAAAAAAAAAAAAAAAAAAAMBAjL/2gAIAQMBAT8BY67Nyf/EABcRAQADAAAAAAAAAAAAAAAAAAMAATL/2gAIAQIBAT8BIDLFT//EABYQAAMAAAAAAAAAAAAAAAAAABAyof/aAAgBAQAGPwJaP//EABQQAQAAAAAAAAAAAAAAAAAAABD/2gAIAQEAAT8hN//aAAwDAQACAAMAAAAQe//EABkRAAIDAQAAAAAAAAAAAAAAABEhAAExwf/aAAgBAwEBPxAewYq5P//EABkRAAIDAQAAAAAAAAAAAAAAAAERACExcf/aAAgBAgEBPxBjQ9snOmf/xAAWEAADAAAAAAAAAAAAAAAAAAAQ8PH/2gAIAQEAAT8QeB//2Q==")


def repeated_scans(jpeg, scans):
    """The JPEG with its last scan repeated before its end until it has that many scans."""
    last = jpeg.rindex(b"\xff\xda")
    end = len(jpeg) - 2
    return jpeg[:end] + jpeg[last:end] * (scans - 10) + jpeg[end:]


for name, seed in [
    ("progressive-jpeg", JPEG),
    ("scans-at-bound", repeated_scans(JPEG, 32)),
    ("scans-past-bound", repeated_scans(JPEG, 33)),
    ("jpeg-cut-in-a-scan", JPEG[:len(JPEG) // 2]),
    # Markers alone: a segment that holds the bytes of scan markers, fill bytes, a scan with a stuffed
    # byte and a restart marker in its data, and a segment longer than the file.
    ("markers", b"\xff\xd8\xff\xe1\x00\x08\xff\xda\xff\xda\xff\xff\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00"
                b"\x12\xff\x00\x34\xff\xd3\x56\xff\xd9"),
    ("long-segment", b"\xff\xd8\xff\xe1\xff\xff\x00\x00"),
    ("png", read("share/Lorix/pixmaps/grfx/MyPOIs.png")),
    ("banner", read("tests/fakes/pictures/banner.png")),
]:
    write("outside_picture", name, seed)
