#include "gui/server/UpdateResponseParsers.h"

#include "gui/core/Constants.h"
#include "gui/core/FeatureFlags.h"
#include "gui/errors/ExceptionFactories.h"

namespace ZorivanLorix {
namespace UpdateResponseParsers {

namespace {
[[noreturn]] void malformedAnswer() {
    throw createConnectionLostException(CG2009, true);
}

// The text between an element's tags: its first child node's value (empty for an element child).
QString valueOf(const QDomNode& node) {
    return node.firstChild().nodeValue();
}

QString childValue(const QDomNode& parent, const char* tag) {
    return valueOf(parent.firstChildElement(QLatin1String(tag)));
}

// The frame every "updateResponse" answer shares; returns the root and sets the result code.
QDomElement checkFrame(const QDomDocument& document, QString& resultCode) {
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("updateResponse"))
        malformedAnswer();
    const QDomNode status = root.firstChild();
    if (status.isNull())
        malformedAnswer();
    resultCode = valueOf(status.firstChild());
    return root;
}
} // namespace

void parseResultCodeAnswer(const QDomDocument& document, QString& resultCode) {
    checkFrame(document, resultCode);
}

void parsePrivilegesAnswer(const QDomDocument& document, ServerListResult<QString>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement privileges = root.firstChildElement(QStringLiteral("privileges"));
    for (QDomNode node = privileges.firstChild(); !node.isNull(); node = node.nextSibling())
        result.entries.append(valueOf(node));
}

void parseLatestMapAnswer(const QDomDocument& document, LatestMapInfo& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement map = root.firstChildElement(QStringLiteral("latestMap"));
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
    bool flags[4] = {false, false, false, false};
    const QString names[4] = {kDisableMultiStorage, kDisableBackup, kDisableFlashFormat, kDisableCardFormat};
    const QDomElement featureFlags = clientInfo.firstChildElement(QStringLiteral("featureFlags"));
    for (QDomNode node = featureFlags.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString value = valueOf(node);
        for (int i = 0; i < 4; ++i) {
            if (value == names[i])
                flags[i] = true;
        }
    }
    FeatureFlags::set(flags[0], flags[1], flags[2], flags[3]);
}

void parseFtpUploadUrlAnswer(const QDomDocument& document, StringPair& result) {
    const QDomElement root = checkFrame(document, result.first);
    result.second = childValue(root, "ftpUploadURL");
}

void parseDeviceInformationAnswer(const QDomDocument& document, ServerListResult<DeviceInfoEntry>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement first = root.firstChildElement(QStringLiteral("deviceInformation"))
                                  .firstChildElement(QStringLiteral("deviceInfo"));
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        DeviceInfoEntry entry;
        entry.clientType = childValue(node, "clientType");
        entry.locale = childValue(node, "locale");
        entry.displayName = childValue(node, "displayName");
        entry.infoType = childValue(node, "infoType");
        result.entries.append(entry);
    }
}

void parseWebsiteAnswer(const QDomDocument& document, WebsiteInfo& result) {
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
// The content list's own value rule: the whole text below the element.
QString textOf(const QDomNode& parent, const char* tag) {
    return parent.firstChildElement(QLatin1String(tag)).text();
}

// Calls `handle` for `first` and each following sibling while that sibling is an element, whatever
// its tag: the list ends at the first node that is no element.
template <typename Handle> void walkFrom(const QDomNode& first, Handle handle) {
    for (QDomNode node = first; !node.isNull() && node.isElement(); node = node.nextSibling())
        handle(node.toElement());
}

DownloadPackage_T offeredPackage(const QDomElement& element) {
    DownloadPackage_T package;
    package.id = textOf(element, "id");
    package.name = textOf(element, "name");
    package.description = textOf(element, "description");
    package.required = textOf(element, "required");
    package.fileSize = textOf(element, "fileSize");
    package.fileSizeUncompressed = textOf(element, "fileSizeUncompressed");
    package.installXML = textOf(element, "installXML");
    return package;
}

ContentItem contentItem(const QDomElement& element) {
    ContentItem item;
    item.id = textOf(element, "id");
    walkFrom(element.firstChildElement(QStringLiteral("productKeys")).firstChildElement(QStringLiteral("productKey")),
             [&item](const QDomElement& key) { item.productKeys.append(key.text()); });
    item.name = textOf(element, "name");
    item.description = textOf(element, "description");
    item.price = textOf(element, "price");
    item.currency = textOf(element, "currency");
    item.contentVersion = textOf(element, "contentVersion");
    item.displayVersion = textOf(element, "displayVersion");
    item.purchased = textOf(element, "purchased");
    item.map = textOf(element, "map");
    item.subscription = textOf(element, "subscription");
    item.clientType = textOf(element, "clientType");
    item.minClientVersion = textOf(element, "minClientVersion");
    item.maxClientVersion = textOf(element, "maxClientVersion");
    walkFrom(element.firstChildElement(QStringLiteral("downloadPackages"))
                 .firstChildElement(QStringLiteral("downloadPackage")),
             [&item](const QDomElement& package) { item.downloadPackages.append(offeredPackage(package)); });
    item.purchaseDate = textOf(element, "purchaseDate");
    item.subscriptionEndDate = textOf(element, "subscriptionEndDate");
    item.eolDate = textOf(element, "eolDate");
    item.releaseDate = textOf(element, "releaseDate");
    item.releaseNotes = textOf(element, "releaseNotes");
    item.installNotes = textOf(element, "installNotes");
    item.upgradeProduct = textOf(element, "upgradeProduct");
    item.mappingInfo = textOf(element, "mappingInfo");
    return item;
}

AdditionalContentGroup additionalGroup(const QDomElement& element) {
    AdditionalContentGroup group;
    group.name = textOf(element, "name");
    group.description = textOf(element, "description");
    group.amount = textOf(element, "amount");
    walkFrom(element.firstChildElement(QStringLiteral("additionalContentItems"))
                 .firstChildElement(QStringLiteral("additionalContentItem")),
             [&group](const QDomElement& itemElement) {
                 AdditionalContentItem item;
                 item.id = textOf(itemElement, "id");
                 const QDomElement content = itemElement.firstChildElement(QStringLiteral("contentItem"));
                 if (!content.isNull())
                     item.contentItem = contentItem(content);
                 const QDomElement dependencies = itemElement.firstChildElement(QStringLiteral("dependencies"));
                 walkFrom(dependencies.firstChild(),
                          [&item](const QDomElement& dependency) { item.dependencies.append(dependency.text()); });
                 group.items.append(item);
             });
    group.parentContentItemID = textOf(element, "parentContentItemID");
    group.additionalContentTag = textOf(element, "additionalContentTag");
    group.registrationItemID = textOf(element, "registrationItemID");
    return group;
}

// A package of the package and restore answers, read with the first-child value rule.
DownloadPackage_T deliveredPackage(const QDomNode& node, const char* installTag) {
    DownloadPackage_T package;
    package.id = childValue(node, "id");
    package.name = childValue(node, "name");
    package.description = childValue(node, "description");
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
    record.id = childValue(node, "id");
    record.name = childValue(node, "name");
    record.registrationStatus = childValue(node, "registrationStatus");
    record.dateCreated = childValue(node, "dateCreated");
    record.baseProduct = childValue(node, "baseProduct");
    record.latestMapSupported = childValue(node, "latestMapSupported");
    record.latestMapUntil = childValue(node, "latestMapUntil");
    record.deviceUID = childValue(node, "deviceUID");
}
} // namespace

void parseContentListAnswer(const QDomDocument& document, ContentListResult& result) {
    // This answer checks only the root; a missing status element gives an empty code.
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("updateResponse"))
        malformedAnswer();
    result.serverTime = textOf(root.firstChild(), "serverTime");
    result.resultCode = valueOf(root.firstChild().firstChild());
    const QDomElement contentList = root.firstChildElement(QStringLiteral("contentList"));
    if (contentList.isNull())
        return;
    walkFrom(contentList.firstChildElement(QStringLiteral("contentItems")).firstChildElement(QStringLiteral("contentItem")),
             [&result](const QDomElement& element) { result.items.append(contentItem(element)); });
    walkFrom(contentList.firstChildElement(QStringLiteral("categoryItems"))
                 .firstChildElement(QStringLiteral("categoryItem")),
             [&result](const QDomElement& element) {
                 CategoryItem category;
                 category.id = textOf(element, "id");
                 category.name = textOf(element, "name");
                 category.description = textOf(element, "description");
                 walkFrom(element.firstChildElement(QStringLiteral("contentItemID")),
                          [&category](const QDomElement& id) { category.contentItemIDs.append(id.text()); });
                 result.categories.append(category);
             });
    walkFrom(contentList.firstChildElement(QStringLiteral("additionalContent"))
                 .firstChildElement(QStringLiteral("additionalContentGroup")),
             [&result](const QDomElement& element) { result.additionalContentGroups.append(additionalGroup(element)); });
}

void parseContentUrlAnswer(const QDomDocument& document, ServerListResult<DownloadPackage_T>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomNode container = root.firstChildElement(QStringLiteral("contentURL")).firstChild();
    // Only this answer spells the install description "installXml".
    for (QDomNode node = container.firstChild(); !node.isNull(); node = node.nextSibling())
        result.entries.append(deliveredPackage(node, "installXml"));
}

void parseRegistrationListAnswer(const QDomDocument& document, ServerListResult<RegistrationRecord>& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement list = root.firstChildElement(QStringLiteral("registrationList"));
    for (QDomNode node = list.firstChild(); !node.isNull(); node = node.nextSibling()) {
        RegistrationRecord record;
        readRegistrationCore(node, record);
        record.hardwareID = childValue(node, "hardwareID");
        record.drfSupported = childValue(node, "drfSupported");
        record.deviceInfo = childValue(node, "deviceInfo");
        result.entries.append(record);
    }
}

void parseSoftwareVersionAnswer(const QDomDocument& document, SoftwareFileInfo& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement version = root.firstChildElement(QStringLiteral("softwareVersion"));
    if (version.isNull())
        return;
    result.clientType = childValue(version, "clientType");
    result.clientVersion = childValue(version, "clientVersion");
    const QDomElement file = version.firstChildElement(QStringLiteral("file"));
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
    result.clientVersion = childValue(version, "clientVersion");
    const QDomElement package = version.firstChildElement(QStringLiteral("downloadPackage"));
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
    result.registration.deviceInfo = childValue(registration, "deviceInfo");
    result.registration.hardwareID = childValue(registration, "hardwareID");
}

void parseAdditionalContentRegistrationAnswer(const QDomDocument& document, RegistrationResult& result) {
    const QDomElement root = checkFrame(document, result.resultCode);
    const QDomElement registration = root.firstChildElement(QStringLiteral("registration"));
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
    for (QDomNode node = container.firstChild(); !node.isNull(); node = node.nextSibling()) {
        DownloadPackage_T package = deliveredPackage(node, "installXML");
        package.index = childValue(node, "index");
        result.packages.append(package);
    }
}

} // namespace UpdateResponseParsers
} // namespace ZorivanLorix
