#include "gui/controllers/csv/CsvController.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include "gui/backend/BackendAnswer.h"
#include "gui/backend/CommandManager.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/DevicePath.h"
#include "gui/core/DiskName.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/FileChooser.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"

namespace ZorivanLorix {

namespace {
const int kListOperation = 20;
const int kImportOperation = 21;
const int kDeleteOperation = 23;
const int kAddFileOperation = 24;
const int kFileExistsOnDevice = 1203;
const int kFileExistsOnPc = 1222;
const int kCopiedWithoutIcon = 1225;
const int kDeviceGone = 1229;
const int kMaxIconWidth = 40;
const int kMaxIconHeight = 25;
const char* const kTormelStyle = "TORMEL";

QString csvText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::CsvController", key);
}

qint32 numberOrZero(const QString& value) {
    bool ok = false;
    const qint32 number = value.toInt(&ok);
    return ok ? number : 0;
}
} // namespace

QString buildFileDialogFilter(const QString& extensions) {
    return QStringLiteral("*.") + QString(extensions).replace(QLatin1Char(';'), QStringLiteral(" *."));
}

CsvController::CsvController(QWidget* workArea)
    : QObject(nullptr), m_mainView(new CsvMainView(workArea)),
      m_deleteQuestion(new DeleteBackupView(workArea)), m_errorView(new GeneralConfirmationView(workArea)),
      m_informationView(new GeneralConfirmationView(workArea)), m_iconView(new CsvIconChangeView(workArea)) {
    for (QWidget* view : std::initializer_list<QWidget*>{m_mainView, m_deleteQuestion, m_errorView,
                                                         m_informationView, m_iconView})
        view->hide();
}

CsvController::~CsvController() = default;

void CsvController::init() {
    init(Managers());
}

void CsvController::init(const Managers& given) {
    m_progress = given.progress ? given.progress : IStatusProgress::instance();
    m_commands = given.commands ? given.commands : CommandManager::instance();
    m_settings = given.settings ? given.settings : SettingsManager::instance(QString(), QString());
    m_devices = given.devices ? given.devices : IDeviceManager::registered();
    connect(m_mainView, &CsvMainView::deleteFileSelected, this, &CsvController::AskIfDeleteFile);
    connect(m_mainView, &CsvMainView::copyToDeviceSelected, this, &CsvController::ChooseFileToCopyOnDevice);
    connect(m_mainView, &CsvMainView::updateIconSelected, this, &CsvController::UpdateIcon);
    connect(m_mainView, &CsvMainView::csvMainViewHidden, this, &CsvController::csvMainViewHidden);
    connect(m_iconView, &CsvIconChangeView::newIconSelected, this, &CsvController::ChangeIcon);
    connect(m_iconView, &CsvIconChangeView::defaultIconSelected, this, &CsvController::ChangeIconToDefault);
    connect(m_iconView, &CsvIconChangeView::cancelPressed, this, &CsvController::GetFiles);
}

void CsvController::follow(int operation, void (CsvController::*finish)(int)) {
    if (m_commands->getStatus())
        return;
    connect(m_progress, &IStatusProgress::operationFinish_signal, this, finish, Qt::UniqueConnection);
    m_progress->startOperation(operation, QString());
}

bool CsvController::checkStatus(int& exitCode, int& answer) {
    BackendStatusRecord status;
    bool ok = true;
    try {
        m_progress->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& failure) {
        answer = handleException(failure);
        ok = false;
    }
    m_progress->getBackendStatus(status);
    exitCode = status.exitCode;
    return ok;
}

// ---- the list ----

void CsvController::GetFiles() {
    m_iconView->hide();
    DisconnectTemporaryConnections();
    m_commands->getFiles();
    follow(kListOperation, &CsvController::SaveFilesList);
}

void CsvController::SaveFilesList(int exitCode) {
    disconnect(m_progress, &IStatusProgress::operationFinish_signal, this, &CsvController::SaveFilesList);
    const bool importOk = m_importOk;
    m_importOk = false;
    if (exitCode != kSuccessExitCode && exitCode != -1) {
        int code = 0;
        int answer = ViewResultNone;
        checkStatus(code, answer);
        return;
    }
    if (ReadFilesResponse() != 0)
        return;
    m_mainView->clearList();
    qint64 total = 0;
    for (CsvFileEntry entry : m_files) {
        // The device may hold an icon too large for it to show: it gets its reduced copy in its place.
        const QString nativeIcon = deviceFilePath(entry.iconPath);
        if (!nativeIcon.isEmpty())
            PrepareIcon(nativeIcon, QFileInfo(nativeIcon).path());
        entry.iconPath = nativeIcon;
        m_mainView->addFileEntry(entry);
        total += numberOrZero(entry.poiCount);
    }
    m_mainView->raise();
    m_mainView->show();
    const bool limitReached =
        (m_maxPoiFiles != 0 && m_files.size() >= m_maxPoiFiles) || (m_maxPois != 0 && total >= m_maxPois);
    if (limitReached && importOk)
        m_informationView->showInformationMessage(csvText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::CsvController",
            "1758||Please note that you reach the maximum number of Poi's or Poi's files on device! You "
            "may consider to delete some of them!")));
}

int CsvController::ReadFilesResponse() {
    return ReadFilesResponse(readBackendAnswer(3));
}

int CsvController::ReadFilesResponse(const QByteArray& answer) {
    QDomDocument document;
    const bool parsed = readGuardedXml(answer, XmlKind::BackendAnswer, document);
    const QDomElement root = document.documentElement();
    if (!parsed || root.tagName() != QLatin1String("GetFilesResponse"))
        return -1;
    m_files.clear();
    m_maxPois = numberOrZero(root.attribute(QStringLiteral("MaxPois")));
    m_maxPoiFiles = numberOrZero(root.attribute(QStringLiteral("MaxPoiFiles")));
    for (QDomElement file = root.firstChildElement(QStringLiteral("File")); !file.isNull();
         file = file.nextSiblingElement()) {
        CsvFileEntry entry;
        entry.poiCount = file.attribute(QStringLiteral("nr"));
        // Device paths may come with either separator.
        entry.iconPath = file.firstChildElement(QStringLiteral("OptionalFileName")).text();
        entry.iconPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QDomElement name = file.firstChildElement(QStringLiteral("FileName"));
        if (!name.isNull()) {
            const QString path = name.text().replace(QLatin1Char('\\'), QLatin1Char('/'));
            const int slash = path.lastIndexOf(QLatin1Char('/'));
            const int dot = path.lastIndexOf(QLatin1Char('.'));
            entry.folder = path.left(slash);
            entry.baseName = dot > slash ? path.mid(slash + 1, dot - slash - 1) : path.mid(slash + 1);
            entry.extension = dot > slash ? path.mid(dot) : QString();
            entry.creationDate = name.attribute(QStringLiteral("CreationDate"));
        } else {
            entry.poiCount.clear();
        }
        m_files.append(entry);
    }
    return 0;
}

QString CsvController::PrepareIcon(const QString& iconPath, const QString& folder) {
    QImageReader reader(iconPath);
    const QImage image = reader.read();
    if (image.isNull() || (image.width() <= kMaxIconWidth && image.height() <= kMaxIconHeight))
        return iconPath;
    const QImage reduced =
        image.scaled(kMaxIconWidth, kMaxIconHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString target = folder + QLatin1Char('/') + QFileInfo(iconPath).fileName();
    // Written beside the target under a passing name, which replaces it only once complete.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return iconPath;
    QImageWriter writer(&output, QFileInfo(iconPath).suffix().toLower().toLatin1());
    if (!writer.write(reduced) || !output.commit())
        return iconPath;
    return target;
}

// ---- copying a POI file to the device ----

void CsvController::ChooseFileToCopyOnDevice() {
    const QString path = FileChooser::current().openFile(
        nullptr, QString(), QString(),
        buildFileDialogFilter(m_settings->getFileManagerSettings().extensions));
    if (!path.isEmpty())
        CopyFileToDevice(path);
}

void CsvController::CopyFileToDevice(QString path) {
    m_copyPath = path;
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension must be one of the list as a whole: "c" or "sv" is none of "csv".
    const QStringList allowed = m_settings->getFileManagerSettings().extensions.split(QLatin1Char(';'));
    if (dot < 0 || !allowed.contains(name.mid(dot + 1))) {
        m_errorView->showErrorMessage(csvText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::CsvController", "1540||Please select a file with a valid extension.")));
        return;
    }
    SendImportFilesCommand(path, false);
}

void CsvController::SendImportFilesCommand(const QString& path, bool overwrite) {
    m_importPath = path;
    m_overwrite = overwrite;
    m_commands->importFiles(path, overwrite);
    follow(kImportOperation, &CsvController::SaveImportFileResponse);
}

void CsvController::SaveImportFileResponse(int) {
    disconnect(m_progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveImportFileResponse);
    m_importOk = true;
    int exitCode = 0;
    int answer = ViewResultNone;
    const bool ok = checkStatus(exitCode, answer);
    m_importOk = ok;
    if (exitCode == kCopiedWithoutIcon) {
        m_copyPath = m_copyPath.mid(m_copyPath.lastIndexOf(QLatin1Char('/')) + 1);
        m_iconView->hideCancelButton();
        ShowIconChangeView(m_copyPath);
        return;
    }
    if (ok) {
        GetFiles();
        return;
    }
    if (answer == ViewResultRetry)
        SendImportFilesCommand(m_importPath, m_overwrite);
    else if (answer == ViewResultOk && (exitCode == kFileExistsOnDevice || exitCode == kFileExistsOnPc))
        ImportWithOverwrite(QString());
    else if (answer == ViewResultOk && exitCode == kDeviceGone)
        Q_EMIT csvMainViewHidden();
    else
        GetFiles();
}

void CsvController::ImportWithOverwrite(QString) {
    SendImportFilesCommand(m_copyPath, true);
}

// ---- deleting a POI file ----

void CsvController::AskIfDeleteFile(QString name) {
    m_deleteQuestion->setQuestionText(
        csvText(QT_TRANSLATE_NOOP("ZorivanLorix::CsvController",
                               "1559||You can delete the POIs '[FileName]' from your device."))
            .replace(QStringLiteral("[FileName]"), readableDiskName(name).toHtmlEscaped()));
    m_deleteQuestion->setOperationArgument(name);
    m_deleteQuestion->setOkButtonText(
        csvText(QT_TRANSLATE_NOOP("ZorivanLorix::CsvController", "1560||Delete POIs")));
    m_deleteQuestion->setCancelButtonText(
        csvText(QT_TRANSLATE_NOOP("ZorivanLorix::CsvController", "1561||Cancel")));
    connect(m_deleteQuestion, &DeleteBackupView::callBackupOperation_signal, this, &CsvController::DeleteFile,
            Qt::UniqueConnection);
    m_deleteQuestion->raise();
    m_deleteQuestion->show();
}

void CsvController::DeleteFile(QString name) {
    m_deleteQuestion->hide();
    disconnect(m_deleteQuestion, &DeleteBackupView::callBackupOperation_signal, this,
               &CsvController::DeleteFile);
    m_deleteName = name;
    m_commands->deleteFiles(name);
    follow(kDeleteOperation, &CsvController::SaveDeleteFileResponse);
}

void CsvController::SaveDeleteFileResponse(int) {
    disconnect(m_progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveDeleteFileResponse);
    int exitCode = 0;
    int answer = ViewResultNone;
    if (checkStatus(exitCode, answer))
        GetFiles();
    else if (answer == ViewResultRetry)
        DeleteFile(m_deleteName);
    else
        Q_EMIT csvMainViewHidden();
}

// ---- the icon of a POI file ----

void CsvController::UpdateIcon(QString name) {
    m_iconView->showCancelButton();
    ShowIconChangeView(name);
}

void CsvController::ShowIconChangeView(QString name) {
    m_iconTarget = name;
    m_iconView->raise();
    m_iconView->show();
}

void CsvController::ChangeIcon() {
    m_iconView->hide();
    const QString path = FileChooser::current().openFile(
        nullptr, QString(), QString(),
        buildFileDialogFilter(m_settings->getFileManagerSettings().optionalExtension));
    m_progress->showWaitView();
    if (path.isEmpty())
        GetFiles();
    else
        SendAddFileCommand(path);
}

void CsvController::SendAddFileCommand(QString iconPath) {
    m_iconPath = iconPath;
    m_defaultIcon = false;
    m_iconFolder.reset(new QTemporaryDir(systemTempFolder() + QStringLiteral("/lorix-icon-XXXXXX")));
    const QString file = m_iconFolder->isValid() ? PrepareIcon(iconPath, m_iconFolder->path()) : iconPath;
    m_commands->addFile(file, m_iconTarget);
    follow(kAddFileOperation, &CsvController::SaveAddFileCommandResponse);
}

void CsvController::ChangeIconToDefault() {
    m_progress->showWaitView();
    m_iconView->hide();
    const FileManagerSettingsRecord files = m_settings->getFileManagerSettings();
    const QString style = m_devices ? m_devices->getCurrentDevice().software.style : QString();
    const QString image =
        style == QLatin1String(kTormelStyle) ? files.defaultCSVImagePathTORMEL : files.defaultCSVImagePath;
    // The setting is relative to the program's folder; the back end runs in another working folder.
    const QString path =
        image.isEmpty()
            ? image
            : QDir::cleanPath(QDir(m_settings->getPathSettings().programFolder).absoluteFilePath(image));
    m_commands->addFile(path, m_iconTarget);
    m_defaultIcon = true;
    follow(kAddFileOperation, &CsvController::SaveAddFileCommandResponse);
}

void CsvController::SaveAddFileCommandResponse(int exitCode) {
    disconnect(m_progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveAddFileCommandResponse);
    if (exitCode == 0 || exitCode == kSuccessExitCode || exitCode == -1) {
        GetFiles();
        return;
    }
    int code = 0;
    int answer = ViewResultNone;
    if (!checkStatus(code, answer) && answer == ViewResultRetry) {
        if (m_defaultIcon)
            ChangeIconToDefault();
        else
            SendAddFileCommand(m_iconPath);
        return;
    }
    Q_EMIT csvMainViewHidden();
}

// ---- leaving ----

void CsvController::HideViews() {
    m_mainView->hide();
    m_errorView->closeView();
    m_deleteQuestion->hide();
    m_iconView->hide();
    m_informationView->closeView();
    DisconnectTemporaryConnections();
}

void CsvController::DisconnectTemporaryConnections() {
    disconnect(m_deleteQuestion, &DeleteBackupView::callBackupOperation_signal, this,
               &CsvController::DeleteFile);
    for (void (CsvController::*finish)(int) :
         {&CsvController::SaveFilesList, &CsvController::SaveImportFileResponse,
          &CsvController::SaveDeleteFileResponse, &CsvController::SaveAddFileCommandResponse})
        disconnect(m_progress, &IStatusProgress::operationFinish_signal, this, finish);
}

} // namespace ZorivanLorix
