/*
 * Runs the page for the device's POI files: lists them, copies one to the device, deletes one or
 * changes its icon. Each operation calls a back-end command and then follow, which connects a
 * finish slot to the progress monitor; the slot disconnects itself, reads the result and usually
 * returns to GetFiles for a fresh list. Paths and names are kept in members so that a retry can
 * repeat the command. A PictureVisit covers the icon work of one showing of the list, and a job
 * number drops an icon prepared too late. init must come before the first command.
 */
#include "gui/controllers/csv/CsvController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamAttributes>
#include <memory>
#include <utility>

#include "gui/backend/BackendAnswer.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/csv/PoiIconPicture.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/BoundedText.h"
#include "gui/core/DiskName.h"
#include "gui/core/FilledText.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/PictureVisit.h"
#include "gui/server/PictureWorker.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/FileChooser.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/csv/CsvFileEntry.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"

namespace ZorivanLorix {

namespace {
const int kPoiListOperation = 20;
const int kPoiImportOperation = 21;
const int kPoiDeleteOperation = 23;
const int kPoiAddFileOperation = 24;
// Exit codes that SaveImportFileResponse handles in ways of their own. With either of the two
// file-exists codes, OK means overwrite; after kCopiedWithoutIcon the user is asked for an icon;
// with kDeviceGone, OK leaves the page.
const int kPoiFileExistsOnDevice = 1203;
const int kPoiFileExistsOnPc = 1222;
const int kCopiedWithoutIcon = 1225;
const int kDeviceGone = 1229;
const char* const kTormelStyle = "TORMEL";

QString csvText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::CsvController", key);
}

// Empty text, text that is no number and values beyond 32 bits all give 0: "12" gives 12,
// "3000000000" gives 0. For the two limits showFilesList reads 0 as no limit.
qint32 numberOrZero(const QString& value) {
    bool ok = false;
    const qint32 number = value.toInt(&ok);
    return ok ? number : 0;
}
} // namespace

// Turns a list split by semicolons into dialog patterns: "csv;txt" becomes "csv *.txt" and, with
// the prefix, "*.csv *.txt". The copy is needed because replace changes the string it is called
// on.
QString buildFileDialogFilter(const QString& extensions) {
    return QStringLiteral("*.") + QString(extensions).replace(QLatin1Char(';'), QStringLiteral(" *."));
}

CsvController::CsvController(QWidget* workArea)
    : QObject(nullptr), m_mainView(new CsvMainView(workArea)),
      m_deleteQuestion(new DeleteBackupView(workArea)), m_errorView(new GeneralConfirmationView(workArea)),
      m_informationView(new GeneralConfirmationView(workArea)), m_iconView(new CsvIconChangeView(workArea)),
      m_reader(this), m_iconCheck(this) {
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so
    // without this loop the views would appear with the work area.
    for (QWidget* view : std::initializer_list<QWidget*>{m_mainView, m_deleteQuestion, m_errorView,
                                                         m_informationView, m_iconView})
        view->hide();
}

CsvController::~CsvController() {
    endVisit();
}

void CsvController::init() {
    init(ControllerPeers());
}

// Call once: these are plain connections, and a second call would run each slot twice. The delete
// question is not connected here, as AskIfDeleteFile does that each time it asks.
void CsvController::init(const ControllerPeers& given) {
    m_peers = given.filled(ControllerPeers::Commands | ControllerPeers::Progress | ControllerPeers::Settings |
                           ControllerPeers::Devices);
    connect(m_mainView, &CsvMainView::deleteFileSelected, this, &CsvController::AskIfDeleteFile);
    connect(m_mainView, &CsvMainView::copyToDeviceSelected, this, &CsvController::ChooseFileToCopyOnDevice);
    connect(m_mainView, &CsvMainView::updateIconSelected, this, &CsvController::UpdateIcon);
    connect(m_mainView, &CsvMainView::csvMainViewHidden, this, &CsvController::csvMainViewHidden);
    // A row can ask for its icon while no visit is open, for instance after endVisit, so one is
    // started when needed.
    connect(m_mainView, &CsvMainView::iconWanted, this, [this](CsvComponent* row, const QString& drivePath) {
        if (!m_visit)
            startVisit();
        showDeviceIcon(row, drivePath, m_visit);
    });
    connect(m_iconView, &CsvIconChangeView::newIconSelected, this, &CsvController::ChangeIcon);
    connect(m_iconView, &CsvIconChangeView::defaultIconSelected, this, &CsvController::ChangeIconToDefault);
    connect(m_iconView, &CsvIconChangeView::cancelPressed, this, &CsvController::GetFiles);
}

// The caller has already given its command. A status other than 0 means there is no run to follow,
// and then finish is neither connected nor called.
void CsvController::follow(int operation, void (CsvController::*finish)(int)) {
    // The back end is about to work on the device's POI files: their icons are checked again with the
    // list it reads next.
    m_iconCheck.cancel();
    if (m_peers.commands->getStatus())
        return;
    // Connected before the monitor starts, so that the end cannot be missed.
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this, finish, Qt::UniqueConnection);
    m_peers.progress->startOperation(operation, QString());
}

// Returns false when the monitor throws for the run; only then is answer written, with the user's
// choice in the error dialog. exitCode is set either way, so callers can tell failures apart.
bool CsvController::checkStatus(int& exitCode, int& answer) {
    BackendStatusRecord status;
    bool ok = true;
    try {
        m_peers.progress->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& failure) {
        answer = handleException(failure);
        ok = false;
    }
    // Read again after the try block, because a call that threw may not have filled the record.
    m_peers.progress->getBackendStatus(status);
    exitCode = status.exitCode;
    return ok;
}

// ---- the list ----

void CsvController::GetFiles() {
    m_iconView->hide();
    // Drops finish slots that an earlier operation may have left connected, so that only
    // SaveFilesList hears the end of this listing.
    DisconnectTemporaryConnections();
    // The list read again after an operation, or after its failure, is a step of its own: a close kept
    // meanwhile is settled first, and one that ends the program leaves the page as it was.
    if (closeStopsFlow(*m_peers.progress, "the POI file list")) {
        m_peers.progress->hideWaitView();
        return;
    }
    // The call's result is not looked at here; follow asks the command manager for the status.
    m_peers.commands->getFiles();
    follow(kPoiListOperation, &CsvController::SaveFilesList);
}

void CsvController::SaveFilesList(int exitCode) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveFilesList);
    // Taken and cleared at once, so the note about the limits can follow only the listing right
    // after a successful copy, not a later one.
    const bool importOk = m_importOk;
    m_importOk = false;
    // Both kSuccessExitCode and -1 let the list be read. For other codes checkStatus shows the
    // error, and its answer starts nothing further.
    if (exitCode != kSuccessExitCode && exitCode != -1) {
        int code = 0;
        int answer = ViewResultNone;
        checkStatus(code, answer);
        return;
    }
    // The lambda runs when the reading ends, perhaps after this slot has returned. It holds
    // importOk by value because the member is already reset. After a malformed answer read is -1
    // and the page stays as it was.
    ReadFilesResponse([this, importOk](int read) {
        if (read == 0)
            showFilesList(importOk);
    });
}

void CsvController::showFilesList(bool importOk) {
    QStringList icons;
    icons.reserve(m_files.size());
    // Summed in 64 bits, since the counts of several files can together exceed the 32 bits of a
    // single one.
    qint64 total = 0;
    for (const CsvFileEntry& entry : std::as_const(m_files)) {
        icons << entry.iconPath;
        total += numberOrZero(entry.poiCount);
    }
    // The new visit starts before the rows are added, so that icons the rows ask for belong to it
    // and not to the visit of the previous list.
    startVisit();
    m_mainView->clearList();
    m_mainView->addFileEntries(m_files);
    m_mainView->raise();
    m_mainView->show();
    // The device may hold an icon too large for it to show: it gets its reduced copy in its place.
    m_iconCheck.start(icons, m_visit);
    // A limit of 0 is skipped. With 10 files allowed, the tenth file already counts as reached;
    // with a POI limit of 0 the total does not matter.
    const bool limitReached =
        (m_maxPoiFiles != 0 && m_files.size() >= m_maxPoiFiles) || (m_maxPois != 0 && total >= m_maxPois);
    if (limitReached && importOk)
        m_informationView->showInformationMessage(csvText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::CsvController",
            "1758||Please note that you reach the maximum number of Poi's or Poi's files on device! You "
            "may consider to delete some of them!")));
}

// Reads the answer through handlers that run after this call, so they share the collected data by
// shared_ptr. The callback gets 0 for a well-formed answer and -1 otherwise.
void CsvController::ReadFilesResponse(std::function<void(int)> read) {
    struct Answer {
        QVector<CsvFileEntry> files;
        qint32 maxPois = 0;
        qint32 maxPoiFiles = 0;
    };
    auto answer = std::make_shared<Answer>();
    BackendListReader::Handlers handlers;
    // An absent attribute gives empty text and so 0, which means no limit.
    handlers.root = [answer](const QXmlStreamAttributes& root) {
        answer->maxPois = numberOrZero(root.value(QLatin1String("MaxPois")).toString());
        answer->maxPoiFiles = numberOrZero(root.value(QLatin1String("MaxPoiFiles")).toString());
    };
    handlers.element = [answer](const BackendListElement& file) {
        CsvFileEntry entry;
        // What the rows show is cut where it is read (BoundedText.h): the file's device path is far
        // shorter than its cap, so the name the back end gets back stays whole.
        entry.poiCount = boundedText(ShownText::Value, file.attributes.value(QLatin1String("nr")).toString());
        // Device paths may come with either separator.
        entry.iconPath = file.children.value(QStringLiteral("OptionalFileName")).text;
        entry.iconPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // An entry without a FileName still becomes a row, but its count is cleared, so it adds
        // nothing to the total in showFilesList.
        const auto name = file.children.constFind(QStringLiteral("FileName"));
        if (name != file.children.constEnd()) {
            const QString path =
                boundedText(ShownText::FileName, name->text).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // For "E:/poi/cams.csv" slash is 6 and dot is 11: the folder is "E:/poi", the base
            // name the 4 characters "cams", the extension ".csv" with its dot. A dot before the
            // last slash, as in "E:/v1.2/cams", belongs to a folder and leaves the extension
            // empty.
            const int slash = int(path.lastIndexOf(QLatin1Char('/')));
            const int dot = int(path.lastIndexOf(QLatin1Char('.')));
            entry.folder = path.left(slash);
            entry.baseName = dot > slash ? path.mid(slash + 1, dot - slash - 1) : path.mid(slash + 1);
            entry.extension = dot > slash ? path.mid(dot) : QString();
            entry.creationDate = boundedText(
                ShownText::Value, name->attributes.value(QLatin1String("CreationDate")).toString());
        } else {
            entry.poiCount.clear();
        }
        answer->files.append(entry);
    };
    // The members change only here, at a well-formed end, so a broken answer keeps the former list
    // and limits together.
    handlers.finished = [this, answer, read](bool wellFormed) {
        if (wellFormed) {
            m_files = answer->files;
            m_maxPois = answer->maxPois;
            m_maxPoiFiles = answer->maxPoiFiles;
        }
        read(wellFormed ? 0 : -1);
    };
    m_reader.startFromBackendAnswer(3, QStringLiteral("GetFilesResponse"), QStringLiteral("File"),
                                    std::move(handlers));
}

QString CsvController::PrepareIcon(const QString& iconPath, const QString& folder) {
    return reducedIcon(iconPath, folder);
}

// ---- copying a POI file to the device ----

void CsvController::ChooseFileToCopyOnDevice() {
    const QString path = FileChooser::current().openFile(
        nullptr, QString(), QString(),
        buildFileDialogFilter(m_peers.settings->getFileManagerSettings().extensions));
    // An empty path means that no file was chosen; nothing was started, so the page simply stays.
    if (!path.isEmpty())
        CopyFileToDevice(path);
}

void CsvController::CopyFileToDevice(QString path) {
    // Kept for the steps that may follow the copy: the overwrite needs the whole path, the icon
    // choice the file's name.
    m_copyPath = path;
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension must be one of the list as a whole: "c" or "sv" is none of "csv".
    const QStringList allowed = m_peers.settings->getFileManagerSettings().extensions.split(QLatin1Char(';'));
    // Only the part after the last dot counts, so "a.b.csv" is tested as "csv". A name without a
    // dot is refused before mid is reached.
    if (dot < 0 || !allowed.contains(name.mid(dot + 1))) {
        m_errorView->showErrorMessage(csvText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::CsvController", "1540||Please select a file with a valid extension.")));
        return;
    }
    SendImportFilesCommand(path, false);
}

// Path and overwrite choice are stored so that a retry repeats exactly the same command, including
// an overwrite already agreed to.
void CsvController::SendImportFilesCommand(const QString& path, bool overwrite) {
    m_importPath = path;
    m_overwrite = overwrite;
    m_peers.commands->importFiles(path, overwrite);
    follow(kPoiImportOperation, &CsvController::SaveImportFileResponse);
}

void CsvController::SaveImportFileResponse(int) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveImportFileResponse);
    m_importOk = true;
    int exitCode = 0;
    int answer = ViewResultNone;
    const bool ok = checkStatus(exitCode, answer);
    // Carried over to SaveFilesList through the member, because the list is read in a later run of
    // the back end.
    m_importOk = ok;
    // The file is already on the device and only its icon is missing. The path is cut to the name,
    // "C:/data/cams.csv" to "cams.csv", which becomes the target of the icon. The view's Cancel
    // button is hidden for this case.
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
    const bool fileExists = exitCode == kPoiFileExistsOnDevice || exitCode == kPoiFileExistsOnPc;
    const bool copyAgain = answer == ViewResultRetry || (answer == ViewResultOk && fileExists);
    // Asked here only when another copy would start. The way to GetFiles needs no question, since
    // that method asks for itself.
    if (copyAgain && closeStopsFlow(*m_peers.progress, "the POI file's copy"))
        return;
    if (answer == ViewResultRetry)
        SendImportFilesCommand(m_importPath, m_overwrite);
    else if (answer == ViewResultOk && fileExists)
        ImportWithOverwrite(QString());
    else if (answer == ViewResultOk && exitCode == kDeviceGone)
        Q_EMIT csvMainViewHidden();
    else
        GetFiles();
}

// Works on m_copyPath, which CopyFileToDevice stored, and not on its argument. The path is still
// whole here, because the branch that cuts it returns before this call.
void CsvController::ImportWithOverwrite(QString) {
    SendImportFilesCommand(m_copyPath, true);
}

// ---- deleting a POI file ----

void CsvController::AskIfDeleteFile(QString name) {
    m_deleteQuestion->setQuestionText(
        filledText(csvText(QT_TRANSLATE_NOOP("ZorivanLorix::CsvController",
                                             "1559||You can delete the POIs '[FileName]' from your device.")),
                   {{QStringLiteral("[FileName]"), readableDiskName(name)}}, TextForm::Markup));
    // The question shows a readable form of the name, but the operation gets the name unchanged,
    // as the back end must find the file by it.
    m_deleteQuestion->setOperationArgument(name);
    m_deleteQuestion->setOkButtonText(
        csvText(QT_TRANSLATE_NOOP("ZorivanLorix::CsvController", "1560||Delete POIs")));
    m_deleteQuestion->setCancelButtonText(
        csvText(QT_TRANSLATE_NOOP("ZorivanLorix::CsvController", "1561||Cancel")));
    // Connected while the question is open. If it was cancelled earlier the connection may still
    // be there, and UniqueConnection then keeps one click from starting two deletions.
    connect(m_deleteQuestion, &DeleteBackupView::callBackupOperation_signal, this, &CsvController::DeleteFile,
            Qt::UniqueConnection);
    m_deleteQuestion->raise();
    m_deleteQuestion->show();
}

void CsvController::DeleteFile(QString name) {
    m_deleteQuestion->hide();
    disconnect(m_deleteQuestion, &DeleteBackupView::callBackupOperation_signal, this,
               &CsvController::DeleteFile);
    // Kept so that a retry can call DeleteFile directly, without asking the question again.
    m_deleteName = name;
    m_peers.commands->deleteFiles(name);
    follow(kPoiDeleteOperation, &CsvController::SaveDeleteFileResponse);
}

void CsvController::SaveDeleteFileResponse(int) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveDeleteFileResponse);
    int exitCode = 0;
    int answer = ViewResultNone;
    // Success leads to a fresh list and Retry repeats the deletion; other answers leave the page
    // through csvMainViewHidden.
    if (checkStatus(exitCode, answer))
        GetFiles();
    else if (answer == ViewResultRetry) {
        // Where the question's Cancel leaves the page, not on the welcome page as after the dialog's.
        if (!closeStopsFlow(*m_peers.progress, "the POI file's deletion"))
            DeleteFile(m_deleteName);
    } else
        Q_EMIT csvMainViewHidden();
}

// ---- the icon of a POI file ----

void CsvController::UpdateIcon(QString name) {
    // The same view serves a copy without an icon, which hides this button, so it must be brought
    // back here.
    m_iconView->showCancelButton();
    ShowIconChangeView(name);
}

void CsvController::ShowIconChangeView(QString name) {
    // Read later as the target of addFile, both for a chosen icon and for the default one.
    m_iconTarget = name;
    m_iconView->raise();
    m_iconView->show();
}

void CsvController::ChangeIcon() {
    m_iconView->hide();
    const QString path = FileChooser::current().openFile(
        nullptr, QString(), QString(),
        buildFileDialogFilter(m_peers.settings->getFileManagerSettings().optionalExtension));
    // Shown on both ways: without a chosen file the list is read again, which also takes a run of
    // the back end.
    m_peers.progress->showWaitView();
    if (path.isEmpty())
        GetFiles();
    else
        SendAddFileCommand(path);
}

void CsvController::SendAddFileCommand(QString iconPath) {
    // The user's own file is remembered, not the reduced copy, so that a retry prepares the icon
    // afresh.
    m_iconPath = iconPath;
    m_defaultIcon = false;
    // A photo takes seconds to decode: the icon is prepared on the picture worker, as the user's pick that
    // waits behind no other picture, while the wait view shows, into a folder of its own that it keeps
    // until the back end has read the icon.
    m_peers.progress->showWaitView();
    // Each pick gets a new number. If pick 1 is still being prepared when pick 2 starts, m_iconJob
    // is 2 and sendIcon drops the result of pick 1.
    const quint64 job = ++m_iconJob;
    // Deleting a QTemporaryDir removes its folder, so the pointer is shared by the work, its
    // completion and later m_iconFolder.
    auto folder = std::make_shared<QTemporaryDir>(systemTempFolder() + QStringLiteral("/lorix-icon-XXXXXX"));
    // Starts as the chosen path, which is what gets sent if the temporary folder could not be
    // made.
    auto file = std::make_shared<QString>(iconPath);
    PictureJob pick;
    pick.kind = PictureKind::PickedPicture;
    // Uses only its own captures and no member of the controller, because it runs on the picture
    // worker.
    pick.work = [iconPath, folder, file] {
        if (folder->isValid())
            *file = reducedIcon(iconPath, folder->path());
    };
    PictureWorker::current().run(std::move(pick), this,
                                 [this, job, folder, file] { sendIcon(job, folder, *file); });
}

void CsvController::sendIcon(quint64 job, const std::shared_ptr<QTemporaryDir>& folder, const QString& file) {
    // The page was left, or another icon was chosen, while this one was prepared.
    if (job != m_iconJob)
        return;
    // Keeps the folder beyond this call, since the back end reads the icon after addFile has
    // returned. The folder of the previous icon is released at the same moment.
    m_iconFolder = folder;
    m_peers.commands->addFile(file, m_iconTarget);
    follow(kPoiAddFileOperation, &CsvController::SaveAddFileCommandResponse);
}

void CsvController::ChangeIconToDefault() {
    m_peers.progress->showWaitView();
    m_iconView->hide();
    const FileManagerSettingsRecord files = m_peers.settings->getFileManagerSettings();
    // Without a device manager the style is empty and the general default image is used.
    const QString style = m_peers.devices ? m_peers.devices->getCurrentDevice().software.style : QString();
    const QString image =
        style == QLatin1String(kTormelStyle) ? files.defaultCSVImagePathTORMEL : files.defaultCSVImagePath;
    // The setting is relative to the program's folder; the back end runs in another working folder.
    const QString path =
        image.isEmpty()
            ? image
            : QDir::cleanPath(
                  QDir(m_peers.settings->getPathSettings().programFolder).absoluteFilePath(image));
    // An empty setting was left empty above; made absolute, it would have become the program's
    // folder itself.
    m_peers.commands->addFile(path, m_iconTarget);
    // Tells SaveAddFileCommandResponse which of the two ways a retry must repeat.
    m_defaultIcon = true;
    follow(kPoiAddFileOperation, &CsvController::SaveAddFileCommandResponse);
}

void CsvController::SaveAddFileCommandResponse(int exitCode) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &CsvController::SaveAddFileCommandResponse);
    // These three codes count as done without asking the monitor for a result.
    if (exitCode == 0 || exitCode == kSuccessExitCode || exitCode == -1) {
        GetFiles();
        return;
    }
    int code = 0;
    int answer = ViewResultNone;
    if (!checkStatus(code, answer) && answer == ViewResultRetry) {
        if (closeStopsFlow(*m_peers.progress, "the POI file's icon")) {
            // The user chose Retry but no new step follows, so nothing later would take the wait
            // view down.
            m_peers.progress->hideWaitView();
            return;
        }
        if (m_defaultIcon)
            ChangeIconToDefault();
        else
            SendAddFileCommand(m_iconPath);
        return;
    }
    // Reached for every answer but Retry: the page is left, not listed again.
    Q_EMIT csvMainViewHidden();
}

// ---- leaving ----

void CsvController::startVisit() {
    endVisit();
    m_visit = std::make_shared<PictureVisit>();
}

// The visit is ended explicitly because icon work may hold its own shared pointer to it; dropping
// this one alone would not tell that work to stop. Calling this without a visit does nothing.
void CsvController::endVisit() {
    if (m_visit)
        m_visit->end();
    m_visit.reset();
}

// Leaves nothing behind that could show itself over the next page: reading, icon work and finish
// slots are cut as well as the views.
void CsvController::HideViews() {
    // A list still being read would show its page over the next one.
    m_reader.cancel();
    m_iconCheck.cancel();
    // Its icons waiting are dropped and one being decoded is let go at once.
    endVisit();
    // An icon still being prepared is not sent.
    ++m_iconJob;
    m_mainView->hide();
    m_errorView->closeView();
    m_deleteQuestion->hide();
    m_iconView->hide();
    m_informationView->closeView();
    DisconnectTemporaryConnections();
}

// Once disconnected, a run still going ends without calling back into this page. The loop must
// name each finish slot given to follow, so a new operation's slot belongs in this list.
void CsvController::DisconnectTemporaryConnections() {
    disconnect(m_deleteQuestion, &DeleteBackupView::callBackupOperation_signal, this,
               &CsvController::DeleteFile);
    for (void (CsvController::*finish)(int) :
         {&CsvController::SaveFilesList, &CsvController::SaveImportFileResponse,
          &CsvController::SaveDeleteFileResponse, &CsvController::SaveAddFileCommandResponse})
        disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this, finish);
}

} // namespace ZorivanLorix
