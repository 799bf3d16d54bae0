/*
 * Reads the client's XML settings files into records that the caller passes in. The main file is
 * mandatory: a missing file or required element raises a configuration error part-way, so the
 * records may then be half filled. The two override readers return quietly when their file is
 * missing or does not parse, and the file manager reader logs the trouble and returns false.
 * Optional addresses go through takeAddress, which keeps the old value when the new one is empty
 * or refused. readAppXmlOverride has to run after readAppXml, which sets the same addresses and
 * log flags itself.
 */
#include "gui/core/ApplicationSettingsFiles.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QHostAddress>
#include <QUrl>

#include "gui/core/CriticalError.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/SettingsXml.h"

namespace ZorivanLorix {

namespace {
// Never returns, so code after a failed check can rely on what was checked.
[[noreturn]] void parseFailure(const QString& path) {
    raiseConfigurationError(QStringLiteral("Could not parse") + path + kReinstallApplication);
}

// The element's text, or a parse failure when it is missing or empty.
QString requiredText(const QDomElement& parent, const QString& name, const QString& path) {
    // A null parent gives a null child in QDom, so a missing parent ends in the same parse
    // failure.
    const QDomElement element = parent.firstChildElement(name);
    if (element.isNull() || element.text().isEmpty())
        parseFailure(path);
    return element.text();
}

// For optional values: a missing element, or a missing parent, reads as an empty string and the
// caller decides what that means.
QString nonEmptyText(const QDomElement& parent, const QString& name) {
    const QDomElement element = parent.firstChildElement(name);
    return element.isNull() ? QString() : element.text();
}

// logfile and detailedGUIlogging as both app.xml files set them; detailed logging needs the file.
void readLogFlags(const QDomElement& root, GeneralSettingsRecord& general) {
    const QDomElement logFile = root.firstChildElement(QStringLiteral("logfile"));
    general.logFile = logFile.text() == QLatin1String("true");
    // Without a logfile element tools is switched off as well, whatever the caller had set; an
    // element that merely says something other than "true" leaves tools alone.
    if (logFile.isNull()) {
        general.tools = false;
        general.logFile = false;
    }
    // Comes after the logfile step because it overrules it: with no logfile element but
    // detailedGUIlogging at "true", all three flags end up true.
    if (root.firstChildElement(QStringLiteral("detailedGUIlogging")).text() == QLatin1String("true")) {
        general.detailedGuiLogging = true;
        general.logFile = true;
        general.tools = true;
    } else {
        general.detailedGuiLogging = false;
    }
}

// Judged on the parsed host, never on the address's text: a name that merely starts like a loopback
// address ("127.evil.example", "localhost.evil") is a name the resolver may send anywhere.
bool isLoopbackHost(const QUrl& url) {
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// An override address replaces the compiled-in one only when it is safe to talk to.
void takeAddress(const QString& address, QString& target) {
    if (address.isEmpty())
        return;
    // A refusal is logged but not returned. A caller that has to know passes an empty target and
    // looks whether it was filled, as readUrlOverride does.
    if (!ApplicationSettingsFiles::isAcceptedAddress(address)) {
        GuiLogger::instance()->addEntry(
            QStringLiteral("Address not taken (https, or http to this machine only): ") + address);
        return;
    }
    target = address;
}
} // namespace

// With https the host may be anything, with http it has to be this machine: http with localhost
// passes, http with example.com does not. Text without a scheme, such as example.com/path, parses
// as a mere path and fails on the empty host.
bool ApplicationSettingsFiles::isAcceptedAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url));
}

void ApplicationSettingsFiles::readAppXml(const QString& path, ServerUrlRecord& urls, AppVersionInfo& version,
                                          GeneralSettingsRecord& general, ClientTypeSet& clientTypes,
                                          StyleSheetTable& styleSheets) {
    if (!QFile::exists(path))
        raiseConfigurationError(QStringLiteral("Could not find") + path + kReinstallApplication);
    QDomDocument document;
    // The root tag is checked too, so a well-formed XML file of another kind counts as a parse
    // failure.
    if (!loadXmlFile(path, document) || document.documentElement().tagName() != QLatin1String("config"))
        parseFailure(path);
    const QDomElement root = document.documentElement();

    const QDomElement uris =
        root.firstChildElement(QStringLiteral("serverSettings")).firstChildElement(QStringLiteral("URIs"));
    if (uris.isNull())
        parseFailure(path);
    urls.clientInterface = requiredText(uris, QStringLiteral("lorixDefault"), path);
    const QDomElement shop = uris.firstChildElement(QStringLiteral("lorixShop"));
    if (shop.isNull())
        parseFailure(path);
    urls.siteQuery = requiredText(shop, QStringLiteral("resolveSite"), path);
    urls.contentCardPath = requiredText(shop, QStringLiteral("pathContentCard"), path);
    urls.makerBaseUrl = nonEmptyText(uris, QStringLiteral("zorivanBaseUrl"));
    urls.serviceCenter = nonEmptyText(uris, QStringLiteral("zorivanServiceCenter"));
    if (urls.makerBaseUrl.isEmpty() || urls.serviceCenter.isEmpty())
        raiseConfigurationError(QString());
    // These three are optional: what the caller already had in urls stays when an element is
    // missing or its address is refused.
    takeAddress(nonEmptyText(uris, QStringLiteral("googleLogin")), urls.googleLogin);
    takeAddress(nonEmptyText(uris, QStringLiteral("googleContacts")), urls.googleContacts);
    takeAddress(nonEmptyText(uris, QStringLiteral("googleGeocode")), urls.googleGeocode);

    const QString appVersion = root.attribute(QStringLiteral("appVersion"));
    const QString build = root.attribute(QStringLiteral("build"));
    const QString web2pnd = root.attribute(QStringLiteral("web2pndVersion"));
    if (appVersion.isEmpty() || build.isEmpty() || web2pnd.isEmpty())
        parseFailure(path);
    version = AppVersionInfo{appVersion, build, build, web2pnd, QStringLiteral("UPD_WIN")};

    const QDomElement types = root.firstChildElement(QStringLiteral("clientTypesForMIS"));
    if (!types.isNull()) {
        // The flag is only ever raised here and the types are added to those already in the set,
        // so the caller has to pass an empty set to get this file's types alone.
        if (types.attribute(QStringLiteral("all")) == QLatin1String("true"))
            clientTypes.all = true;
        for (QDomNode child = types.firstChild(); !child.isNull(); child = child.nextSibling()) {
            // Comments between the entries are nodes as well and are skipped; an entry counts by
            // its text, whatever its tag.
            if (child.isElement())
                clientTypes.types.insert(child.toElement().text());
        }
    }

    general.clientName = QStringLiteral("ZORIVAN Lorix Client");
    general.number = 0;
    // Has to come before readLogFlags, which may still overrule tools in either direction.
    general.tools = root.firstChildElement(QStringLiteral("tools")).text() == QLatin1String("true");
    readLogFlags(root, general);

    const QDomElement regionSettings = root.firstChildElement(QStringLiteral("regionSettings"));
    if (regionSettings.isNull())
        parseFailure(path);
    general.region = requiredText(regionSettings, QStringLiteral("region"), path);
    // The region's text is itself used as a tag name: with region EU the flag is read from the
    // child EU of LMG, and a region without such a child stops the load. Looking below lmg before
    // testing it is fine, as a null element only yields another null one.
    const QDomElement lmg = regionSettings.firstChildElement(QStringLiteral("LMG"));
    const QDomElement regionLmg = lmg.firstChildElement(general.region);
    if (lmg.isNull() || regionLmg.isNull())
        parseFailure(path);
    general.regionIsLmg = regionLmg.text() == QLatin1String("true");

    general.backendBaseName = QStringLiteral("LorixCLI");
    general.guiBaseName = QStringLiteral("Lorix");

    const QDomElement defaultSheets = root.firstChildElement(QStringLiteral("defaultStyleSheet"));
    if (defaultSheets.isNull())
        parseFailure(path);
    // An entry already in the table wins, so reading again does not replace it. A missing
    // LeftToRight or RightToLeft gives an empty string, not an error.
    if (!styleSheets.contains(QStringLiteral("default")))
        styleSheets.insert(QStringLiteral("default"),
                           qMakePair(defaultSheets.firstChildElement(QStringLiteral("LeftToRight")).text(),
                                     defaultSheets.firstChildElement(QStringLiteral("RightToLeft")).text()));
}

void ApplicationSettingsFiles::readAppXmlOverride(const QString& path, ServerUrlRecord& urls,
                                                  GeneralSettingsRecord& general) {
    QDomDocument document;
    if (!QFile::exists(path) || !loadXmlFile(path, document) ||
        document.documentElement().tagName() != QLatin1String("config"))
        return;
    const QDomElement root = document.documentElement();
    // When URIs is missing, the lookups below run on null elements and read as empty, so the
    // addresses stay as they were.
    const QDomElement uris =
        root.firstChildElement(QStringLiteral("serverSettings")).firstChildElement(QStringLiteral("URIs"));
    takeAddress(nonEmptyText(uris, QStringLiteral("lorixDefault")), urls.clientInterface);
    takeAddress(
        nonEmptyText(uris.firstChildElement(QStringLiteral("lorixShop")), QStringLiteral("resolveSite")),
        urls.siteQuery);
    takeAddress(nonEmptyText(uris, QStringLiteral("googleLogin")), urls.googleLogin);
    takeAddress(nonEmptyText(uris, QStringLiteral("googleContacts")), urls.googleContacts);
    takeAddress(nonEmptyText(uris, QStringLiteral("googleGeocode")), urls.googleGeocode);
    // Unlike the addresses, the flags are set afresh: an override file without a logfile element
    // turns logFile and tools off unless detailedGUIlogging is "true".
    readLogFlags(root, general);
}

void ApplicationSettingsFiles::readUrlOverride(const QString& path, GeneralSettingsRecord& general) {
    // Cleared first, so that each early return below leaves the overwrite off and no address from
    // an earlier read behind.
    general.urlOverwriteOn = false;
    general.baseUrlToOverwrite.clear();
    general.baseUrlOverwriteChange.clear();
    QDomDocument document;
    if (!QFile::exists(path) || !loadXmlFile(path, document))
        return;
    const QDomElement root = document.documentElement();
    const QString from = nonEmptyText(root, QStringLiteral("baseUrlToOverwrite"));
    const QString to = nonEmptyText(root, QStringLiteral("baseUrlOverwriteChange"));
    if (from.isEmpty() || to.isEmpty())
        return;
    // Starts empty so that a refusal by takeAddress shows as a still empty string. Only the
    // replacement is checked this way; the address to be replaced is taken as text.
    QString accepted;
    takeAddress(to, accepted);
    if (accepted.isEmpty())
        return;
    general.urlOverwriteOn = true;
    general.baseUrlToOverwrite = from;
    general.baseUrlOverwriteChange = accepted;
}

bool ApplicationSettingsFiles::readFileManagerSettings(const QString& path,
                                                       FileManagerSettingsRecord& record) {
    if (!QFile::exists(path)) {
        GuiLogger::instance()->addEntry(QStringLiteral("Could not find") + path + kReinstallApplication);
        return false;
    }
    QDomDocument document;
    // The result is kept, not acted on at once: after a failed load the lookups below work on null
    // elements, and one test after the loop covers every case.
    const bool parsed = loadXmlFile(path, document);
    const QDomElement command = document.documentElement().firstChildElement(QStringLiteral("CSV_command"));
    // The order matters: the values are collected in this order and fill the record's fields by
    // position.
    const QStringList names = {QStringLiteral("extensions"),
                               QStringLiteral("defaultFolder"),
                               QStringLiteral("optionalExtension"),
                               QStringLiteral("optionalDeleteExtension"),
                               QStringLiteral("optionalSearchFolder"),
                               QStringLiteral("defaultCSVImagePath"),
                               QStringLiteral("defaultCSVImagePathTORMEL")};
    bool complete = parsed && document.documentElement().tagName() == QLatin1String("fileManagerSettings") &&
                    !command.isNull();
    QStringList values;
    for (const QString& name : names) {
        const QDomElement element = command.firstChildElement(name);
        // Only a missing element makes the file incomplete; one that is present but empty is
        // accepted as an empty string.
        complete = complete && !element.isNull();
        values.append(element.text());
    }
    if (!complete) {
        GuiLogger::instance()->addEntry(QStringLiteral("Could not parse") + path + kReinstallApplication);
        return false;
    }
    // The record is written only here, so a false return leaves the caller's values untouched.
    record = FileManagerSettingsRecord{values[0], values[1], values[2], values[3],
                                       values[4], values[5], values[6]};
    return true;
}

} // namespace ZorivanLorix
