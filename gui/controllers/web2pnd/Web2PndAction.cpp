#include "gui/controllers/web2pnd/Web2PndAction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QStringTokenizer>
#include <QStringView>
#include <sys/stat.h>

#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/DiskName.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IWaitView.h"
#include "gui/core/OutsideFile.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/FileChooser.h"
#include "gui/views/common/GeneralConfirmationView.h"

namespace ZorivanLorix {

namespace {
// What a contacts file the transfer creates begins with (no line break after it).
const char* const kContactsFileHeader = "[PluginVersion=1.0.0]";
// What must stay free on the device beside the transferred file.
const qint64 kSpaceReserve = 8388608;
// A route is copied in chunks of this size, never held whole.
const qint64 kCopyChunkBytes = 65536;

QString s_routesFolder = kDeviceRoutesFolder;
QString s_contactsFolder = kDeviceContactsFolder;

QString web2pndText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::Web2PndAction", key);
}

GETINFORESPONSEFORDRIVE_T currentDevice() {
    IDeviceManager* devices = IDeviceManager::registered();
    return devices ? devices->getCurrentDevice() : GETINFORESPONSEFORDRIVE_T();
}

void log(const QString& line) {
    GuiLogger::instance()->addEntry(line);
}

bool hasSuffix(const QFileInfo& file, const QString& suffix) {
    return file.completeSuffix().toLower() == suffix || file.suffix().toLower() == suffix;
}

// A route keeps its own name on the device; a name that would land elsewhere, or nowhere, is refused.
bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

qint64 sourceSize(const QString& path) {
    struct stat status {};
    return ::stat(diskNameBytes(path).constData(), &status) == 0 ? static_cast<qint64>(status.st_size) : 0;
}

QString canonical(const QString& nativePath) {
    return nativePath.isEmpty() ? QString() : QFileInfo(nativePath).canonicalFilePath();
}

int raiseClientError(const QString& code, const ErrorParameters& parameters) {
    boost::shared_ptr<ErrorCode> error = makeErrorCode(code);
    error->parameters = parameters;
    return handleException(createClientException(error, false));
}

// A route or contacts file of the user's that is not taken: one too large says so and names the limit of
// its kind, any other cannot be read.
void raiseSourceRefused(const QString& source, OutsideKind kind, bool tooLarge) {
    const QString file = readableDiskName(source);
    if (!tooLarge) {
        raiseClientError(QStringLiteral("CB1218"), {{QStringLiteral("FILE"), file}});
        return;
    }
    raiseClientError(QStringLiteral("CG2048"),
                     {{QStringLiteral("FILE"), file},
                      {QStringLiteral("PATH_SIZE"), QString::number(outsideFileLimit(kind) / (1024 * 1024))},
                      {QStringLiteral("UNIT"), QStringLiteral("MB")}});
}

// Copies what is left of `input` to `output` chunk by chunk; false on a failed read or write, or when
// the input grew past `maxBytes` since it was opened (`grew` then says so).
bool copyWithin(QFile& input, QFile& output, qint64 maxBytes, bool& grew) {
    QByteArray chunk;
    qint64 total = 0;
    for (;;) {
        chunk = input.read(kCopyChunkBytes);
        if (input.error() != QFileDevice::NoError)
            return false;
        if (chunk.isEmpty())
            return true;
        total += chunk.size();
        grew = total > maxBytes;
        if (grew || output.write(chunk) != chunk.size())
            return false;
    }
}

// A drive path split at its last "/": the folder (with its "/") and the name in it.
QString folderOf(const QString& drivePath) {
    return drivePath.left(drivePath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString nameOf(const QString& drivePath) {
    return drivePath.mid(drivePath.lastIndexOf(QLatin1Char('/')) + 1);
}

// The device's text's lines, each whole and without a line end's carriage return.
QSet<QString> linesOf(const QString& textOfFile) {
    QSet<QString> lines;
    for (QString line : textOfFile.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.insert(line);
    }
    return lines;
}
} // namespace

Web2PndAction::Web2PndAction(GeneralConfirmationView* successView, IWaitView* waitView)
    : QObject(nullptr), m_successView(successView), m_waitView(waitView) {}

void Web2PndAction::run(QString path) {
    // The path is taken as it stands: a file whose name holds an apostrophe is found like any other.
    const GETINFORESPONSEFORDRIVE_T device = currentDevice();
    const bool zorivan = deviceFolderExists(device.driveLetter + QStringLiteral("/ZORIVAN"));
    const bool qx6 = deviceFolderExists(device.driveLetter + QStringLiteral("/QX6"));
    if (device.driveLetter.isEmpty() || (!zorivan && !qx6)) {
        handleException(createApplicationException(QStringLiteral("CG2001"), false));
        return;
    }
    if (qx6 && !zorivan) {
        s_routesFolder = QStringLiteral("/QX6/Routes/");
        s_contactsFolder = QStringLiteral("/QX6/Contacts/");
    } else {
        s_routesFolder = kDeviceRoutesFolder;
        s_contactsFolder = kDeviceContactsFolder;
    }
    if (path.isEmpty()) {
        log(QStringLiteral("Open file dialog window!"));
        path = FileChooser::current().openFile(nullptr, QString(), QString(),
                                               QStringLiteral("*.lorixroute *.lorixcontact"));
        log(QStringLiteral("After file selected: ") + path);
    }
    const QFileInfo file(path);
    m_fileSize = sourceSize(path);
    if (hasSuffix(file, QStringLiteral("lorixroute")))
        transferRoute(path);
    else if (hasSuffix(file, QStringLiteral("lorixcontact")))
        transferContacts(path);
}

bool Web2PndAction::deviceDrivePresent(void (Web2PndAction::*step)(const QString&), const QString& source) {
    if (deviceFolderExists(currentDevice().driveLetter))
        return true;
    if (handleException(createApplicationException(QStringLiteral("CG2001"), false)) == ViewResultNext) {
        (this->*step)(source);
        return false;
    }
    throw createDeviceException(QStringLiteral("CG2001"));
}

void Web2PndAction::transferRoute(const QString& source) {
    if (!deviceDrivePresent(&Web2PndAction::transferRoute, source))
        return;
    const GETINFORESPONSEFORDRIVE_T device = currentDevice();
    if (device.software.version.startsWith(QLatin1Char('6')))
        throw createServerException(makeErrorCode(QStringLiteral("FS201")), false);

    const QString folder = device.driveLetter + s_routesFolder;
    // The device shows the name as the user reads it, whatever bytes the PC's name is made of.
    const QString name = readableDiskName(QFileInfo(source).fileName());
    if (!isPlainFileName(name)) {
        raiseClientError(QStringLiteral("CG2027"), {{QStringLiteral("PATH"), folder.left(folder.size() - 1)},
                                                    {QStringLiteral("DRIVE"), device.driveLetter}});
        return;
    }
    const QString target = folder + name;
    const QString cardTarget =
        device.secondDriveLetter.isEmpty() ? QString() : device.secondDriveLetter + s_routesFolder + name;
    const bool folderWasThere = OutsideFolder::openDeviceFolder(folder).isOpen();
    if (!prepareDeviceFolder(folder))
        return;

    const QString nativeTarget = deviceFilePath(target);
    const QString nativeCardTarget = cardTarget.isEmpty() ? QString() : deviceFilePath(cardTarget);
    const bool targetExists = !nativeTarget.isEmpty() && QFileInfo::exists(nativeTarget);
    const bool cardExists = !nativeCardTarget.isEmpty() && QFileInfo::exists(nativeCardTarget);
    if (!targetExists && !cardExists) {
        // A transfer that fails takes back the folder it made; a folder with anything in it stays.
        if (!copyRouteToDevice(source, target) && !folderWasThere) {
            const QString made = folder.left(folder.size() - 1);
            OutsideFolder::openDeviceFolder(folderOf(made)).removeEmptyFolder(nameOf(made));
        }
        return;
    }
    // A route opened from the device itself (either drive) is already where it belongs.
    const QString own = canonical(source);
    if (!own.isEmpty() && (own == canonical(nativeTarget) || own == canonical(nativeCardTarget))) {
        showSuccess();
        return;
    }
    if (handleException(createApplicationException(QStringLiteral("CG2029"), false)) != ViewResultNext)
        return;
    // The device's copies give way only once the new one is complete.
    if (copyRouteToDevice(source, target) && cardExists)
        OutsideFolder::openDeviceFolder(folderOf(cardTarget)).removeFile(name);
}

bool Web2PndAction::copyRouteToDevice(const QString& source, const QString& target) {
    const GETINFORESPONSEFORDRIVE_T device = currentDevice();
    if (!enoughSpaceFor(sourceSize(source))) {
        raiseNotEnoughSpace();
        return false;
    }
    OutsideFile input = OutsideFile::openPcFile(source, OutsideKind::RouteFile);
    if (!input.isOpen()) {
        raiseSourceRefused(source, OutsideKind::RouteFile, input.state() == OutsideFile::TooLarge);
        return false;
    }
    m_waitView->setAdditionalInfo(
        web2pndText(QT_TRANSLATE_NOOP("ZorivanLorix::Web2PndAction", "Lorix_1835||Transferring data...")));
    m_waitView->showView();
    // Written under a passing name in the routes folder, which it replaces only when complete.
    bool grew = false;
    const bool copied =
        OutsideFolder::openDeviceFolder(folderOf(target))
            .writeFile(nameOf(target), [&input, &grew](QFile& output) {
                return copyWithin(input.file(), output, outsideFileLimit(OutsideKind::RouteFile), grew);
            });
    m_waitView->hideView();
    if (copied) {
        showSuccess();
        return true;
    }
    if (grew) {
        raiseSourceRefused(source, OutsideKind::RouteFile, true);
        return false;
    }
    const int answer =
        raiseClientError(QStringLiteral("CG2027"),
                         {{QStringLiteral("PATH"), target.left(target.lastIndexOf(QLatin1Char('/')))},
                          {QStringLiteral("DRIVE"), device.driveLetter}});
    if (answer == ViewResultRetry)
        transferRoute(source);
    return false;
}

bool Web2PndAction::prepareDeviceFolder(const QString& folder) {
    if (!enoughSpaceFor(m_fileSize)) {
        raiseNotEnoughSpace();
        return false;
    }
    if (OutsideFolder::openDeviceFolder(folder, true).isOpen())
        return true;
    QString parent = folder;
    while (parent.endsWith(QLatin1Char('/')))
        parent.chop(1);
    parent = parent.left(parent.lastIndexOf(QLatin1Char('/')));
    const int answer =
        raiseClientError(QStringLiteral("CG2027"), {{QStringLiteral("PATH"), parent},
                                                    {QStringLiteral("DRIVE"), currentDevice().driveLetter}});
    return answer == ViewResultRetry && prepareDeviceFolder(folder);
}

void Web2PndAction::transferContacts(const QString& source) {
    log(QStringLiteral("Entering add contacts to device!"));
    if (!deviceDrivePresent(&Web2PndAction::transferContacts, source))
        return;
    const GETINFORESPONSEFORDRIVE_T device = currentDevice();
    const QString folder = device.driveLetter + s_contactsFolder;
    if (!prepareDeviceFolder(folder))
        return;
    const QString internalFile = folder + kDeviceContactsFileName;
    QString deviceFile = internalFile;
    if (!device.secondDriveLetter.isEmpty()) {
        const QString cardFile = device.secondDriveLetter + s_contactsFolder + kDeviceContactsFileName;
        const QString nativeCard = deviceFilePath(cardFile);
        const QString nativeInternal = deviceFilePath(internalFile);
        if (!nativeCard.isEmpty() && QFileInfo::exists(nativeCard) && !(QFileInfo::exists(nativeInternal)))
            deviceFile = cardFile;
    }
    appendToDeviceFile(source, deviceFile);
}

void Web2PndAction::appendToDeviceFile(const QString& source, const QString& deviceFile) {
    if (!enoughSpaceFor(sourceSize(source))) {
        raiseNotEnoughSpace();
        return;
    }
    const ErrorParameters deviceFileParameter{{QStringLiteral("FILE"), deviceFile}};
    // The lines are added through the very file that was read, in the folder that was checked: whatever
    // takes its name meanwhile gets nothing.
    const OutsideFolder folder = OutsideFolder::openDeviceFolder(folderOf(deviceFile));
    OutsideFile output =
        folder.openFile(nameOf(deviceFile), OutsideKind::DeviceContactsFile, OutsideFile::ReadWrite);
    // A contacts file that is there but cannot be read is never written: its lines would be lost to
    // the comparison and the header would land in its middle.
    QByteArray oldBytes;
    if (output.state() == OutsideFile::TooLarge) {
        // Larger than any contacts file: told as such, and Retry would meet the same file.
        raiseClientError(QStringLiteral("CB1286"), deviceFileParameter);
        return;
    }
    if (output.state() != OutsideFile::Missing && !output.readAll(oldBytes)) {
        if (raiseClientError(QStringLiteral("CG2028"), deviceFileParameter) == ViewResultRetry)
            appendToDeviceFile(source, deviceFile);
        return;
    }
    const QString oldText = QString::fromUtf8(oldBytes);
    oldBytes.clear();
    QByteArray sourceText;
    OutsideFile input = OutsideFile::openPcFile(source, OutsideKind::ContactFile);
    if (!input.readAll(sourceText)) {
        raiseSourceRefused(source, OutsideKind::ContactFile, input.state() == OutsideFile::TooLarge);
        return;
    }
    const QString sourceLines = QString::fromUtf8(sourceText);
    sourceText.clear();
    if (!output.isOpen())
        output = folder.createFile(nameOf(deviceFile), OutsideKind::DeviceContactsFile);
    if (!output.isOpen()) {
        if (raiseClientError(QStringLiteral("CG2028"), deviceFileParameter) == ViewResultRetry)
            appendToDeviceFile(source, deviceFile);
        return;
    }
    m_waitView->showView();
    QByteArray added;
    if (oldText.isEmpty())
        added += kContactsFileHeader;
    // Lines are compared whole with what the device held before this run; a line the source repeats is
    // written as often as it comes.
    const QSet<QString> present = linesOf(oldText);
    // Taken one at a time from the text: a file of blank lines makes no list of millions of them.
    for (QStringView line : QStringTokenizer(sourceLines, QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || present.contains(line.toString()))
            continue;
        added += '\n' + line.toUtf8();
    }
    QFile& file = output.file();
    const bool written = file.seek(file.size()) && file.write(added) == added.size() && file.flush();
    file.close();
    m_waitView->hideView();
    if (!written) {
        if (raiseClientError(QStringLiteral("CG2028"), deviceFileParameter) == ViewResultRetry)
            appendToDeviceFile(source, deviceFile);
        return;
    }
    showSuccess();
}

bool Web2PndAction::enoughSpaceFor(qint64 size) const {
    const GETINFORESPONSEFORDRIVE_T device = currentDevice();
    const QString freeText =
        device.softwareStorageFree.isEmpty() ? device.freeSpace : device.softwareStorageFree;
    bool ok = false;
    qint64 free = freeText.toLongLong(&ok);
    if (!ok)
        free = 0;
    return free - size >= kSpaceReserve;
}

void Web2PndAction::raiseNotEnoughSpace() const {
    const QString drive = currentDevice().driveLetter;
    raiseClientError(QStringLiteral("CB1215"), {{QStringLiteral("PATH_SIZE"), QStringLiteral("10")},
                                                {QStringLiteral("UNIT"), QStringLiteral("MB")},
                                                {QStringLiteral("DRIVE"), drive},
                                                {QStringLiteral("PATH"), drive}});
}

void Web2PndAction::showSuccess() {
    if (!m_successView)
        return;
    m_successView->showSuccessMessage(web2pndText(QT_TRANSLATE_NOOP(
        "ZorivanLorix::Web2PndAction",
        "Lorix_1834||The data have been successfully transferred.\nWhen you next start your navigation "
        "system you will find:\n- imported routes under\nOptions > Route Planning > Options > Saved "
        "Routes\n- imported addresses under\nMy Destinations > Imported addresses")));
    m_successView->raise();
    m_successView->show();
}

} // namespace ZorivanLorix
