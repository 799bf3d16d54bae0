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

void parseContentListAnswer(const QDomDocument& document, ContentListResult& result) {
    // This answer checks only the root; a missing status element gives an empty code.
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("updateResponse"))
        malformedAnswer();
    result.resultCode = valueOf(root.firstChild().firstChild());
    result.serverTime = root.firstChild().firstChildElement(QStringLiteral("serverTime")).text();
}

void parseContentUrlAnswer(const QDomDocument& document, ServerListResult<DownloadPackage_T>& result) {
    checkFrame(document, result.resultCode);
}

void parseRegistrationListAnswer(const QDomDocument& document, ServerListResult<RegistrationRecord>& result) {
    checkFrame(document, result.resultCode);
}

void parseSoftwareVersionAnswer(const QDomDocument& document, SoftwareFileInfo& result) {
    checkFrame(document, result.resultCode);
}

void parseSoftwareVersion2Answer(const QDomDocument& document, SoftwareVersionInfo& result) {
    checkFrame(document, result.resultCode);
}

void parseRegistrationAnswer(const QDomDocument& document, RegistrationResult& result) {
    checkFrame(document, result.resultCode);
}

void parseAdditionalContentRegistrationAnswer(const QDomDocument& document, RegistrationResult& result) {
    checkFrame(document, result.resultCode);
}

void parseDrfPackageAnswer(const QDomDocument& document, DrfPackageInfo& result) {
    checkFrame(document, result.resultCode);
}

} // namespace UpdateResponseParsers
} // namespace ZorivanLorix
