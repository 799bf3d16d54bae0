/*
 * Turns the parsed XML answers of the account server into the program's records. Apart from the
 * website reader, each parser first passes checkFrame, which tests the root and the status and
 * delivers the result code, and then looks up its own element under the returned root. The frame
 * is tested before anything is written, so a malformed answer throws with the caller's record
 * untouched. Past that point nothing here throws on a missing element: a null QDom node yields
 * null children and null strings, which ends loops at once and leaves fields empty.
 */
#include "gui/server/UpdateResponseParsers.h"

#include "gui/core/BoundedText.h"
#include "gui/core/Constants.h"
#include "gui/core/FeatureFlags.h"
#include "gui/errors/ExceptionFactories.h"

namespace ZorivanLorix {
namespace UpdateResponseParsers {

namespace {
// Being noreturn, it lets the frame checks go straight on after the call as if the condition held.
[[noreturn]] void malformedAnswer() {
    throw createConnectionLostException(CG2009, true);
}

// The text between an element's tags: its first child node's value (empty for an element child).
QString valueOf(const QDomNode& node) {
    // Only the first child counts: in "<name>Map<!-- x -->2</name>" the result is "Map". A null
    // node or an empty element gives a null string, so callers need no test of their own.
    return node.firstChild().nodeValue();
}

// Looks at direct children only and takes the first of several with the same tag. The tag must
// match in letter case too.
QString childValue(const QDomNode& parent, const char* tag) {
    return valueOf(parent.firstChildElement(QLatin1String(tag)));
}

// The frame every "updateResponse" answer shares; returns the root and sets the result code.
QDomElement checkFrame(const QDomDocument& document, QString& resultCode) {
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("updateResponse"))
        malformedAnswer();
    // The status is taken by position, as the root's first child, and its tag is not checked. The
    // code is the text of the status's own first child: with
    // "<updateResponse><s><c>0</c></s></updateResponse>" status is s and resultCode becomes "0". A
    // status without children passes the check and gives an empty code.
    const QDomNode status = root.firstChild();
    if (status.isNull())
        malformedAnswer();
    resultCode = valueOf(status.firstChild());
    return root;
}
} // namespace

// For answers of which only the outcome matters; the returned root is dropped, but the frame is
// still checked.
void parseResultCodeAnswer(const QDomDocument& document, QString& resultCode) {
    checkFrame(document, resultCode);
}

void parsePrivilegesAnswer(const QDomDocument& document, ServerListResult<QString>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement privileges = root.firstChildElement(QStringLiteral("privileges"));
    // Every child counts as one privilege, whatever its tag, and is appended to what the list
    // already holds. Without a "privileges" element the first node is null and the loop never
    // runs.
    for (QDomNode node = privileges.firstChild(); !node.isNull(); node = node.nextSibling())
        result.entries.append(valueOf(node));
}

void parseLatestMapAnswer(const QDomDocument& document, LatestMapInfo& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement map = root.firstChildElement(QStringLiteral("latestMap"));
    // Only the result code has been set at this point; the other fields keep what the caller had
    // in them.
    if (map.isNull())
        return;
    result.downloadable = childValue(map, "downloadable");
    result.latestVersion = childValue(map, "latestVersion");
    result.latestDisplayVersion = childValue(map, "latestDisplayVersion");
    result.registeredVersion = childValue(map, "registeredVersion");
    result.installedVersion = childValue(map, "installedVersion");
    result.installedDisplayVersion = childValue(map, "installedDisplayVersion");
    result.updateUntil = childValue(map, "updateUntil");
}

void parseClientInfoAnswer(const QDomDocument& document, ClientInfoResult& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement clientInfo = root.firstChildElement(QStringLiteral("clientInfo"));
    const QDomElement media = clientInfo.firstChildElement(QStringLiteral("media"));
    if (media.isNull())
        return; // the flags stay as they were
    // Each child of "media" becomes one record, also when some or all of its fields are missing.
    for (QDomNode node = media.firstChild(); !node.isNull(); node = node.nextSibling()) {
        MediaRecord record;
        record.mediaType = childValue(node, "mediaType");
        record.fileSize = childValue(node, "fileSize");
        record.contentType = childValue(node, "contentType");
        record.md5 = childValue(node, "md5");
        record.url = childValue(node, "url");
        record.locale = childValue(node, "locale");
        record.name = childValue(node, "name");
        record.version = childValue(node, "version");
        record.displayVersion = childValue(node, "displayVersion");
        record.link = childValue(node, "link");
        result.entries.append(record);
    }
    // All four start as false and are handed over together, so a flag the answer doesn't name is
    // passed on as off. Media without a "featureFlags" element therefore passes four times false.
    bool flags[4] = {false, false, false, false};
    // The order here must stay the order of the arguments of FeatureFlags::set below, since the
    // index is the only link between a name and its flag.
    const QString names[4] = {kDisableMultiStorage, kDisableBackup, kDisableFlashFormat, kDisableCardFormat};
    const QDomElement featureFlags = clientInfo.firstChildElement(QStringLiteral("featureFlags"));
    for (QDomNode node = featureFlags.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString value = valueOf(node);
        for (int i = 0; i < 4; ++i) {
            // The flag is recognised by the element's text, not by its tag, and unknown texts are
            // ignored. A single child holding the text of kDisableBackup ends in set(false, true,
            // false, false).
            if (value == names[i])
                flags[i] = true;
        }
    }
    FeatureFlags::set(flags[0], flags[1], flags[2], flags[3]);
}

void parseFtpUploadUrlAnswer(const QDomDocument& document, StringPair& result) {
    // The pair carries the result code in first and the upload address in second.
    const QDomElement root = checkFrame(document, result.first);
    result.second = childValue(root, "ftpUploadURL");
}

void parseDeviceInformationAnswer(const QDomDocument& document, ServerListResult<DeviceInfoEntry>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement first = root.firstChildElement(QStringLiteral("deviceInformation"))
                                  .firstChildElement(QStringLiteral("deviceInfo"));
    // Begins at the first "deviceInfo" and then takes every sibling after it without looking at
    // the tag. If either element is missing, first is null and no entry is added.
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        DeviceInfoEntry entry;
        entry.clientType = childValue(node, "clientType");
        entry.locale = childValue(node, "locale");
        entry.displayName = boundedText(ShownText::DeviceName, childValue(node, "displayName"));
        entry.infoType = childValue(node, "infoType");
        result.entries.append(entry);
    }
}

void parseWebsiteAnswer(const QDomDocument& document, WebsiteInfo& result) {
    // checkFrame doesn't fit here: the root has another tag, and the status is found by its name,
    // so it may stand anywhere among the root's children.
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("websiteResponse"))
        malformedAnswer();
    const QDomElement status = root.firstChildElement(QStringLiteral("responseStatus"));
    if (status.isNull())
        malformedAnswer();
    result.resultCode = valueOf(status.firstChild());
    result.site = childValue(root, "site");
    result.locale = childValue(root, "locale");
    result.language = childValue(root, "language");
    result.url = childValue(root, "url");
}

namespace {
// A package of the package and restore answers, read with the first-child value rule.
DownloadPackage_T deliveredPackage(const QDomNode& node, const char* installTag) {
    // installTag is a parameter because the answers spell that tag differently and the lookup is
    // case-sensitive: with the wrong spelling installXML would silently stay empty. The package's
    // index is not read here; the one reader that needs it adds it afterwards.
    DownloadPackage_T package;
    package.id = childValue(node, "id");
    package.name = boundedText(ShownText::Name, childValue(node, "name"));
    package.description = boundedText(ShownText::Description, childValue(node, "description"));
    package.required = childValue(node, "required");
    package.fileSize = childValue(node, "fileSize");
    package.fileSizeUncompressed = childValue(node, "fileSizeUncompressed");
    package.md5 = childValue(node, "md5");
    package.url = childValue(node, "url");
    package.installXML = childValue(node, installTag);
    return package;
}

// The fields the registration answers share; the rest differ per answer.
void readRegistrationCore(const QDomNode& node, RegistrationRecord& record) {
    // Writes all eight fields into the caller's record, so a missing tag replaces an earlier value
    // with an empty one. hardwareID, deviceInfo and drfSupported are left alone, for the callers
    // to fill where their answer has them.
    record.id = childValue(node, "id");
    record.name = boundedText(ShownText::DeviceName, childValue(node, "name"));
    record.registrationStatus = childValue(node, "registrationStatus");
    record.dateCreated = childValue(node, "dateCreated");
    record.baseProduct = childValue(node, "baseProduct");
    record.latestMapSupported = childValue(node, "latestMapSupported");
    record.latestMapUntil = childValue(node, "latestMapUntil");
    record.deviceUID = childValue(node, "deviceUID");
}
} // namespace

void parseContentUrlAnswer(const QDomDocument& document, ServerListResult<DownloadPackage_T>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    // The packages lie two levels down: "contentURL", then its first child whatever its tag, then
    // one child per package.
    const QDomNode container = root.firstChildElement(QStringLiteral("contentURL")).firstChild();
    // Only this answer spells the install description "installXml".
    for (QDomNode node = container.firstChild(); !node.isNull(); node = node.nextSibling())
        result.entries.append(deliveredPackage(node, "installXml"));
}

void parseRegistrationListAnswer(const QDomDocument& document, ServerListResult<RegistrationRecord>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement list = root.firstChildElement(QStringLiteral("registrationList"));
    for (QDomNode node = list.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A fresh record for each child, so no field carries over from the registration before it.
        RegistrationRecord record;
        readRegistrationCore(node, record);
        record.hardwareID = childValue(node, "hardwareID");
        record.drfSupported = childValue(node, "drfSupported");
        record.deviceInfo = boundedText(ShownText::DeviceName, childValue(node, "deviceInfo"));
        result.entries.append(record);
    }
}

void parseSoftwareVersionAnswer(const QDomDocument& document, SoftwareFileInfo& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement version = root.firstChildElement(QStringLiteral("softwareVersion"));
    if (version.isNull())
        return;
    result.clientType = childValue(version, "clientType");
    result.clientVersion = boundedText(ShownText::Version, childValue(version, "clientVersion"));
    const QDomElement file = version.firstChildElement(QStringLiteral("file"));
    // Without a "file" element the five file fields keep their earlier values, while the date and
    // the notes below are still read.
    if (!file.isNull()) {
        result.fileSize = childValue(file, "fileSize");
        result.fileSizeUncompressed = childValue(file, "fileSizeUncompressed");
        result.md5 = childValue(file, "md5");
        result.sha1 = childValue(file, "sha1");
        result.url = childValue(file, "url");
    }
    result.releaseDate = childValue(version, "releaseDate");
    result.installNotes = childValue(version, "installNotes");
}

void parseSoftwareVersion2Answer(const QDomDocument& document, SoftwareVersionInfo& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement version = root.firstChildElement(QStringLiteral("softwareVersion2"));
    if (version.isNull())
        return;
    result.clientType = childValue(version, "clientType");
    result.clientVersion = boundedText(ShownText::Version, childValue(version, "clientVersion"));
    const QDomElement package = version.firstChildElement(QStringLiteral("downloadPackage"));
    // Replaces the whole package at once, where a missing "downloadPackage" leaves the caller's
    // package as it was.
    if (!package.isNull())
        result.package = deliveredPackage(package, "installXML");
    result.releaseDate = childValue(version, "releaseDate");
    result.installNotes = childValue(version, "installNotes");
    result.releaseNotes = childValue(version, "releaseNotes");
}

void parseRegistrationAnswer(const QDomDocument& document, RegistrationResult& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement registration = root.firstChildElement(QStringLiteral("registration"));
    if (registration.isNull())
        return;
    readRegistrationCore(registration, result.registration);
    result.registration.deviceInfo =
        boundedText(ShownText::DeviceName, childValue(registration, "deviceInfo"));
    result.registration.hardwareID = childValue(registration, "hardwareID");
}

void parseAdditionalContentRegistrationAnswer(const QDomDocument& document, RegistrationResult& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement registration = root.firstChildElement(QStringLiteral("registration"));
    // Reads the shared fields only; deviceInfo and hardwareID of the record keep what they held.
    if (!registration.isNull())
        readRegistrationCore(registration, result.registration);
}

void parseDrfPackageAnswer(const QDomDocument& document, DrfPackageInfo& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement drf = root.firstChildElement(QStringLiteral("drfPackage"));
    if (drf.isNull())
        return;
    result.installNotes = childValue(drf, "installNotes");
    result.releaseNotes = childValue(drf, "releaseNotes");
    // The container is found by position: it must come before the notes.
    const QDomNode container = drf.firstChild();
    // Each child of the container becomes a package. Were "installNotes" to come first, it would
    // be taken for the container, and its text node would give one package with all fields empty.
    for (QDomNode node = container.firstChild(); !node.isNull(); node = node.nextSibling()) {
        DownloadPackage_T package = deliveredPackage(node, "installXML");
        package.index = childValue(node, "index");
        result.packages.append(package);
    }
}

} // namespace UpdateResponseParsers
} // namespace ZorivanLorix
