/*
 * Fills the XML commands that check sizes, install, restore a device and uninstall. An entry
 * method stores its arguments, puts a package list in order where it takes one, and calls
 * execute(); fillCommandElement then turns the stored state into attributes, a PackageSequence and
 * proxy values. The package commands share m_packages and differ mainly in the fields they send
 * and in the sort they use. Both device restore commands also replace the drive letters through
 * loadEnvironment.
 */
#include "gui/backend/PackageCommands.h"

#include "gui/backend/PackageSequence.h"
#include "gui/core/IGuiLogger.h"
#include "gui/core/ISettingsManager.h"

namespace ZorivanLorix {

namespace {

// Must equal the element name that buildPackageSequence writes, because the replacement below
// finds the old sequence by this name.
const QString kPackageSequence = QStringLiteral("PackageSequence");

// The order of the names becomes the order of the child elements in each package. A name that
// packageField does not know would yield an element with empty text.
QStringList fields(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}

} // namespace

// ---- shared ----

void PackageCommand::replacePackageSequence(const QStringList& childOrder) {
    if (m_commandElement.isNull())
        return;
    // The template's sequence is taken out first so that the command does not end up with two. The
    // new one is appended, so it follows whatever children the element has at the time of the
    // call.
    const QDomElement old = m_commandElement.firstChildElement(kPackageSequence);
    if (!old.isNull())
        m_commandElement.removeChild(old);
    m_commandElement.appendChild(buildPackageSequence(m_document, m_packages, childOrder));
}

void PackageCommand::writeProxy() {
    const UserSettingsRecord settings = m_settingsManager->getUserSettings();
    // QDomElement is a handle to a shared node, so text added to its children below changes the
    // command document itself.
    const QDomElement proxy = parameterElement(QStringLiteral("httpProxy"));
    if (proxy.isNull())
        return;
    QString values[4];
    // The user's own values are written even when they are empty. Only the system branch can leave
    // the template's proxy elements untouched, when no system proxy names a host.
    if (!settings.proxy.useSystemSettings) {
        values[0] = settings.proxy.host;
        values[1] = settings.proxy.port;
        values[2] = settings.proxy.user;
        values[3] = settings.proxy.password;
    } else {
        const std::optional<QNetworkProxy> system = systemProxy();
        if (!system)
            return;
        values[0] = system->hostName();
        values[1] = QString::number(system->port());
        values[2] = system->user();
        values[3] = system->password();
    }
    // Same order as values above: host, port, user, password. The two arrays are paired by index.
    const char* const names[4] = {"proxyHost", "proxyPort", "proxyUser", "proxyPassword"};
    for (int i = 0; i < 4; ++i) {
        // A child that the template lacks is skipped, not created. The text is appended, so the
        // template's elements are expected to be empty.
        QDomElement element = proxy.firstChildElement(QLatin1String(names[i]));
        if (!element.isNull())
            element.appendChild(m_document.createTextNode(base64Text(values[i])));
    }
}

void PackageCommand::logPackages(const QString& prefix) {
    // Checked before the line is put together, which spares joining the install texts of all
    // packages for nothing.
    if (!m_logger->isLogFileEnabled())
        return;
    QString line = prefix;
    for (const DownloadPackage_T& package : m_packages)
        line += package.name + QStringLiteral(": ") + package.url + QStringLiteral(";Encoded install: ") +
                package.installXML + QStringLiteral(". ");
    m_logger->addEntry(line);
}

// ---- CHECK_SIZE ----

CheckSizeCommand::CheckSizeCommand() {
    m_templateFileName = QStringLiteral("tpl_check_size.xml");
}

void CheckSizeCommand::fillCommandElement() {
    replacePackageSequence(fields({"name", "fileSize", "fileSizeUncompressed", "installXML"}));
    writeDriveLetters();
}

bool CheckSizeCommand::on_checkSize(QVector<DownloadPackage_T>& packages) {
    // Sorts the caller's own list, passed by reference, before copying it, so the caller
    // afterwards holds the packages in the order in which they are sent.
    sortRequiredFirst(packages);
    m_packages = packages;
    return execute();
}

// ---- CHECK_SIZE_RESTORE_DEVICE ----

DrfCheckSizeCommand::DrfCheckSizeCommand() {
    m_templateFileName = QStringLiteral("tpl_check_size_restore_device.xml");
}

void DrfCheckSizeCommand::fillCommandElement() {
    // The same fields as the plain size check, with the package index added at the end.
    replacePackageSequence(fields({"name", "fileSize", "fileSizeUncompressed", "installXML", "index"}));
    writeDriveLetters();
}

void DrfCheckSizeCommand::loadEnvironment() {
    // The base goes first so that nothing it loads can overwrite the letters of the chosen device.
    // m_device must therefore be stored before execute() runs.
    Command::loadEnvironment();
    m_driveLetter = m_device.driveLetter;
    m_secondDriveLetter = m_device.secondDriveLetter;
}

bool DrfCheckSizeCommand::on_checkSize(QVector<DownloadPackage_T>& packages,
                                       GETINFORESPONSEFORDRIVE_T device) {
    m_device = device;
    sortRequiredFirst(packages);
    m_packages = packages;
    return execute();
}

// ---- INSTALL_PACKAGE ----

InstallPackageCommand::InstallPackageCommand() {
    m_templateFileName = QStringLiteral("tpl_install_package.xml");
}

void InstallPackageCommand::fillCommandElement() {
    setBoolAttribute(QStringLiteral("CheckHashFile"), m_checkHashFile);
    writeProxy();
    replacePackageSequence(
        fields({"name", "fileSize", "fileSizeUncompressed", "md5", "url", "installXML", "id"}));
    writeDriveLetters();
    appendIndicatorFileContent(m_pendingActionContent);
}

bool InstallPackageCommand::on_installPackage(QVector<DownloadPackage_T>& packages, bool flag,
                                              bool checkHashFile, QString pendingActionContent) {
    m_flag = flag;
    m_checkHashFile = checkHashFile;
    m_pendingActionContent = pendingActionContent;
    sortRequiredFirst(packages);
    m_packages = packages;
    // Comes after the sort and the copy because logPackages reads m_packages; the log thus shows
    // the order that is sent.
    logPackages(QStringLiteral("Packages to be installed: "));
    return execute();
}

// ---- INSTALL_LORIX ----

InstallLorixCommand::InstallLorixCommand() {
    m_templateFileName = QStringLiteral("tpl_install_lorix.xml");
}

void InstallLorixCommand::fillCommandElement() {
    replacePackageSequence(fields({"name", "fileSize", "fileSizeUncompressed", "md5", "url", "installXML"}));
    writeDriveLetters();
    writeProxy();
}

bool InstallLorixCommand::on_installLorix(DownloadPackage_T& package) {
    // Wraps the single package in a list of one, so that the shared sequence code serves here too
    // and no sort is needed.
    m_packages = QVector<DownloadPackage_T>{package};
    m_logger->addEntry(QStringLiteral("Lorix url: ") + package.url);
    return execute();
}

// ---- RESTORE_DEVICE ----

DeviceRestoreCommand::DeviceRestoreCommand() {
    m_templateFileName = QStringLiteral("tpl_restore_device.xml");
}

// No windows7 attribute: the back end counts a missing one as "not that system".
void DeviceRestoreCommand::fillCommandElement() {
    setBoolAttribute(QStringLiteral("CheckHashFile"), m_checkHashFile);
    replacePackageSequence(
        fields({"name", "index", "fileSize", "fileSizeUncompressed", "md5", "url", "installXML", "id"}));
    writeDriveLetters();
    writeDisableFormatAttributes();
    appendIndicatorFileContent(m_pendingActionContent);
    writeProxy();
}

void DeviceRestoreCommand::loadEnvironment() {
    // Base first, then the letters of the device being restored, for the same reason as in
    // DrfCheckSizeCommand.
    Command::loadEnvironment();
    m_driveLetter = m_device.driveLetter;
    m_secondDriveLetter = m_device.secondDriveLetter;
}

bool DeviceRestoreCommand::restoreDevice(QVector<DownloadPackage_T>& packages,
                                         GETINFORESPONSEFORDRIVE_T device, bool checkHashFile,
                                         QString pendingActionContent) {
    m_device = device;
    m_checkHashFile = checkHashFile;
    m_pendingActionContent = pendingActionContent;
    // Unlike the other package lists, this one follows the index text and ignores the required
    // flag.
    sortByIndexText(packages);
    m_packages = packages;
    logPackages(QStringLiteral("Device Restore Packages: "));
    return execute();
}

// ---- UNINSTALL_PACKAGE ----

UninstallPackageCommand::UninstallPackageCommand() {
    m_templateFileName = QStringLiteral("tpl_uninstall_package.xml");
}

void UninstallPackageCommand::fillCommandElement() {
    if (!m_commandElement.isNull()) {
        const QDomElement old = m_commandElement.firstChildElement(kPackageSequence);
        if (!old.isNull())
            m_commandElement.removeChild(old);
        // Built by hand because the data come from one CONTENT_T and not from m_packages: the
        // sequence holds a single UninstallPackage instead of content elements. With a null
        // command element this block is skipped, but the calls after it still run.
        QDomElement sequence = m_document.createElement(kPackageSequence);
        QDomElement package = m_document.createElement(QStringLiteral("UninstallPackage"));
        const std::pair<const char*, QString> children[] = {{"CompanyName", m_content.company},
                                                            {"ProductName", m_content.name},
                                                            {"ProductVersion", m_content.version}};
        for (const auto& [name, text] : children) {
            QDomElement child = m_document.createElement(QLatin1String(name));
            child.appendChild(m_document.createTextNode(text));
            package.appendChild(child);
        }
        sequence.appendChild(package);
        m_commandElement.appendChild(sequence);
    }
    writeDriveLetters();
    appendIndicatorFileContent(m_pendingActionContent);
}

bool UninstallPackageCommand::on_uninstallPackage(CONTENT_T content, QString pendingActionContent) {
    m_content = content;
    m_pendingActionContent = pendingActionContent;
    return execute();
}

} // namespace ZorivanLorix
