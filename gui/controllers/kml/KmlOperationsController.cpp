/*
 * Drives four operations on the device's recorded tracks, each as the same chain: a command goes
 * to the command manager, follow() ties one finish slot to the progress monitor, and that slot
 * unties itself before it looks at the result. On a failure, the answer given in the error dialog
 * decides between a retry, a fresh list and stopping. What a retry needs (path, overwrite flag,
 * track name, folder) is put in members beforehand, since a finish slot receives only an exit
 * code. init must come before any request, because it fills in the managers the chain uses.
 */
#include "gui/controllers/kml/KmlOperationsController.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <memory>
#include <utility>

#include "gui/backend/BackendAnswer.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/BoundedText.h"
#include "gui/core/Constants.h"
#include "gui/core/DiskName.h"
#include "gui/core/FilledText.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/FileChooser.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/features/kml/KmlManagerView.h"

namespace ZorivanLorix {

namespace {
// Operation numbers handed to the progress monitor by follow(), one for each command.
const int kTrackListOperation = 14;
const int kTrackImportOperation = 15;
const int kTrackExportOperation = 16;
const int kTrackDeleteOperation = 17;
// Exit code of a copy to the device that leads to the overwrite question instead of the error
// dialog.
const int kTrackExistsOnDevice = 1232;
// Status that leads back to the welcome page; after it, OK in the error dialog no longer reads the
// list again.
const int kDeviceDisconnected = 1233;

// The context has to equal the one in the QT_TRANSLATE_NOOP marks at the callers, or the lookup
// finds no translation and the source text is shown.
QString kmlText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::KmlOperationsController", key);
}
} // namespace

KmlOperationsController::KmlOperationsController(IWorkArea& work)
    : QObject(nullptr), m_work(work), m_reader(this) {}

KmlOperationsController::~KmlOperationsController() = default;

void KmlOperationsController::init(KmlManagerView* view, GeneralConfirmationView* successView,
                                   IQuestionView* question) {
    init(view, successView, question, ControllerPeers());
}

void KmlOperationsController::init(KmlManagerView* view, GeneralConfirmationView* successView,
                                   IQuestionView* question, const ControllerPeers& given) {
    // The other methods use these three managers without a null check, so they are filled in
    // before the early return for a missing view.
    m_peers = given.filled(ControllerPeers::Commands | ControllerPeers::Progress | ControllerPeers::Settings);
    m_view = view;
    // A null leaves the page of an earlier init in place instead of clearing it; the same goes for
    // the question.
    if (successView)
        m_successView = successView;
    if (question)
        m_question = question;
    if (!m_view)
        return;
    // These connections are not unique ones, so init is meant to run once for a view: a second run
    // would call each slot twice for one signal.
    connect(m_view, &KmlManagerView::callDeleteKml_signal, this,
            &KmlOperationsController::callDeleteKml_slot);
    connect(m_view, &KmlManagerView::fileSelectedForCopyToDevice, this,
            &KmlOperationsController::SelectExportPath);
    connect(m_view, &KmlManagerView::copyToDevice_signal, this, &KmlOperationsController::CopyToDevice_slot);
}

void KmlOperationsController::HideView() {
    // A list still being read would show its page over the next one.
    m_reader.cancel();
    if (m_view)
        m_view->hide();
}

void KmlOperationsController::follow(int operation, void (KmlOperationsController::*finish)(int)) {
    // A refused command has no end to wait for, so no slot is tied and no progress is started.
    if (m_peers.commands->getStatus())
        return;
    // Tied before the start, so that an end reported from within startOperation is not missed. The
    // unique connection keeps a slot that is still tied from running twice for one signal.
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this, finish, Qt::UniqueConnection);
    m_peers.progress->startOperation(operation, QString());
}

// The four operations share one finish signal, so a slot left tied would also run at the end of
// the next operation, whichever that is.
void KmlOperationsController::stopFollowing(void (KmlOperationsController::*finish)(int)) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this, finish);
}

void KmlOperationsController::requestKmlFiles() {
    // The list read again after an operation, or after its failure, is a step of its own: a close kept
    // meanwhile is settled first, and one that ends the program leaves the page as it was.
    if (closeStopsFlow(*m_peers.progress, "the track list"))
        return;
    m_peers.commands->getKmlFiles();
    follow(kTrackListOperation, &KmlOperationsController::GetKmlFilesFinish_slot);
}

// checkBackendStatus reports a failure by throwing, which becomes false plus the dialog's answer
// here. On success answer is not written, so callers set it to ViewResultNone first.
bool KmlOperationsController::CheckOperationStatus(int& answer) {
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        answer = handleException(failure);
        return false;
    }
}

// The finish slots call this before CheckOperationStatus, so a lost device leads to the welcome
// page before the error dialog is handled. The returned code lets them recognise that case
// afterwards.
int KmlOperationsController::commonStart() {
    BackendStatusRecord status;
    m_peers.progress->getBackendStatus(status);
    if (status.exitCode == kDeviceDisconnected)
        m_work.returnToWelcomePage();
    return status.exitCode;
}

void KmlOperationsController::GetKmlFilesFinish_slot(int exitCode) {
    stopFollowing(&KmlOperationsController::GetKmlFilesFinish_slot);
    // Both -1 and the success code go on to read the answer. With any other code the old list
    // stays, and only Retry asks for the list again.
    if (exitCode != -1 && exitCode != kSuccessExitCode) {
        commonStart();
        int answer = ViewResultNone;
        if (!CheckOperationStatus(answer) && answer == ViewResultRetry)
            requestKmlFiles();
        return;
    }
    // The reading can go on after this slot has returned, so the page is filled and shown from the
    // callback.
    ReadKmlResponse([this](int read) {
        if (read != 0 || !m_view)
            return;
        m_view->clearList();
        m_view->addKmlEntries(m_tracks);
        m_view->raise();
        m_view->show();
    });
}

void KmlOperationsController::ReadKmlResponse(std::function<void(int)> read) {
    // Both handlers share this list, which has to outlive the call. m_tracks is replaced only at
    // the end, so tracks() does not give out a half-read list.
    auto tracks = std::make_shared<QVector<QPair<QString, QString>>>();
    BackendListReader::Handlers handlers;
    handlers.element = [tracks](const BackendListElement& track) {
        // Cut where they are read (BoundedText.h): a device's file name is far shorter than its cap.
        tracks->append({boundedText(ShownText::FileName, track.firstNodeValue),
                        boundedText(ShownText::Value,
                                    track.attributes.value(QLatin1String("creationDate")).toString())});
    };
    handlers.finished = [this, tracks, read](bool wellFormed) {
        // Rows collected before a malformed end are dropped: the result is either the whole list
        // or an empty one.
        m_tracks = wellFormed ? *tracks : QVector<QPair<QString, QString>>();
        read(wellFormed ? 0 : -1);
    };
    m_reader.startFromBackendAnswer(5, QStringLiteral("KmlResponse"), QStringLiteral("kmlFile"),
                                    std::move(handlers));
}

void KmlOperationsController::CopyToDevice_slot() {
    const QString path = FileChooser::current().openFile(nullptr, QString(), QString(), kKmlFileFilter);
    if (path.isEmpty())
        return;
    // Supplies the name shown in the overwrite question and the argument that its OK hands to
    // OverwriteFileOnDevice.
    m_chosenFile = path;
    SendImportKmlCommand(path, false);
}

void KmlOperationsController::SendImportKmlCommand(QString path, bool overwrite) {
    // Kept for ImportKmlFinish_slot, whose retry repeats the same copy with the same flag, so an
    // overwrite once agreed to is not asked for again.
    m_importPath = path;
    m_overwrite = overwrite;
    // The question may be what led here. It is untied and hidden before the command goes out, so
    // that another OK cannot send the file a second time.
    forgetQuestion();
    if (m_question)
        m_question->questionWidget()->hide();
    m_peers.commands->importKmlFile(path, overwrite);
    follow(kTrackImportOperation, &KmlOperationsController::ImportKmlFinish_slot);
}

// Without a flag, a file of that name on the device is replaced.
void KmlOperationsController::SendImportKmlCommand(QString path) {
    SendImportKmlCommand(path, true);
}

// This name has a single signature, so ask() can deduce its slot type; the overloaded
// SendImportKmlCommand would be ambiguous there.
void KmlOperationsController::OverwriteFileOnDevice(QString path) {
    SendImportKmlCommand(path, true);
}

void KmlOperationsController::ImportKmlFinish_slot(int exitCode) {
    stopFollowing(&KmlOperationsController::ImportKmlFinish_slot);
    // Handled before CheckOperationStatus, so that the question appears in place of an error
    // dialog.
    if (exitCode == kTrackExistsOnDevice) {
        // Takes what follows the last slash: in C:/tracks/a.kml it is at index 9, and mid(10)
        // gives a.kml. Without a slash lastIndexOf gives -1, and mid(0) keeps the whole text.
        const QString name = m_chosenFile.mid(m_chosenFile.lastIndexOf(QLatin1Char('/')) + 1);
        ask(filledText(kmlText(QT_TRANSLATE_NOOP("ZorivanLorix::KmlOperationsController",
                                                 "1502||A file '[FileName]' already exists on the ZORIVAN "
                                                 "device. Do you want to overwrite this file?")),
                       {{QStringLiteral("[FileName]"), name}}, TextForm::Markup),
            m_chosenFile, &KmlOperationsController::OverwriteFileOnDevice);
        return;
    }
    commonStart();
    int answer = ViewResultNone;
    // requestKmlFiles settles a kept close itself, so only the retry has to call closeStopsFlow
    // here.
    if (CheckOperationStatus(answer))
        requestKmlFiles();
    else if (answer == ViewResultRetry && !closeStopsFlow(*m_peers.progress, "the track's copy"))
        SendImportKmlCommand(m_importPath, m_overwrite);
}

void KmlOperationsController::SelectExportPath(QString name) {
    // Kept exactly as the list gave it, since the export command names the track by it; only the
    // shown text goes through readableDiskName.
    m_exportName = name;
    const QString caption = filledText(
        kmlText(QT_TRANSLATE_NOOP("ZorivanLorix::KmlOperationsController",
                                  "1729||Please select the folder on the PC where to copy [FileName].")),
        {{QStringLiteral("[FileName]"), readableDiskName(name)}});
    const QString folder = FileChooser::current().existingFolder(nullptr, caption, QString());
    if (!folder.isEmpty())
        callExportKml_slot(folder);
}

void KmlOperationsController::callExportKml_slot(QString folder) {
    // Stored before the question is asked, because SendExportKmlCommand takes no parameters and
    // reads both name and folder from members.
    m_exportFolder = folder;
    // Only the track's own name reaches the PC's folder, whatever the device's list said.
    const QString baseName = QFileInfo(m_exportName).fileName();
    // With folder D:/gpx, separator / and track DIR/a.kml the target is D:/gpx/a.kml. A track name
    // ending in a slash gives an empty baseName, and the target would be the folder itself, so the
    // check below leaves that case out.
    const QString target = folder + m_peers.settings->getGeneralSettings().pathSeparator + baseName;
    // Looked for by its bytes: a name that is not UTF-8 is found as well.
    if (!baseName.isEmpty() && diskPathExists(target)) {
        ask(filledText(kmlText(QT_TRANSLATE_NOOP("ZorivanLorix::KmlOperationsController",
                                                 "1796||A file '[FileName]' already exists on your "
                                                 "computer. Do you want to overwrite this file?")),
                       {{QStringLiteral("[FileName]"), readableDiskName(m_exportName)}}, TextForm::Markup),
            m_exportName, &KmlOperationsController::SendExportKmlCommand);
        return;
    }
    SendExportKmlCommand();
}

void KmlOperationsController::SendExportKmlCommand() {
    forgetQuestion();
    if (m_question)
        m_question->questionWidget()->hide();
    m_peers.commands->exportKmlFile(m_exportName, m_exportFolder);
    follow(kTrackExportOperation, &KmlOperationsController::ExportKmlFinish_slot);
}

// The signal's exit code is ignored: the back end's own status decides whether the copy succeeded.
void KmlOperationsController::ExportKmlFinish_slot(int) {
    stopFollowing(&KmlOperationsController::ExportKmlFinish_slot);
    const int exitCode = commonStart();
    int answer = ViewResultNone;
    if (CheckOperationStatus(answer)) {
        if (m_successView) {
            m_successView->showSuccessMessage(kmlText(QT_TRANSLATE_NOOP(
                "ZorivanLorix::KmlOperationsController", "1240||Copying completed successfully.")));
            m_successView->raise();
            m_successView->show();
        }
        return;
    }
    // OK and Back return to a fresh list, except OK after a lost device, when the welcome page is
    // already asked for. A retry stopped by a close matches neither branch, so nothing more is
    // sent.
    if (answer == ViewResultRetry && !closeStopsFlow(*m_peers.progress, "the track's copy"))
        SendExportKmlCommand();
    else if ((answer == ViewResultOk && exitCode != kDeviceDisconnected) || answer == ViewResultBack)
        requestKmlFiles();
}

void KmlOperationsController::callDeleteKml_slot(QString name) {
    // Kept so that a retry can delete the same track; the command itself goes out without a
    // question from this controller.
    m_deleteName = name;
    m_peers.commands->deleteKmlFile(name);
    follow(kTrackDeleteOperation, &KmlOperationsController::DeleteKmlFinish_slot);
}

void KmlOperationsController::DeleteKmlFinish_slot(int) {
    stopFollowing(&KmlOperationsController::DeleteKmlFinish_slot);
    const int exitCode = commonStart();
    int answer = ViewResultNone;
    // The list is read again so that the deleted track disappears from it.
    if (CheckOperationStatus(answer))
        requestKmlFiles();
    else if (answer == ViewResultRetry && !closeStopsFlow(*m_peers.progress, "the track's deletion"))
        callDeleteKml_slot(m_deleteName);
    else if ((answer == ViewResultOk && exitCode != kDeviceDisconnected) || answer == ViewResultBack)
        requestKmlFiles();
}

// Both overwrite questions use the same widget, so text, argument and slot are set anew each time.
// Without a question the copy is simply not sent, and no file is replaced unasked. The template
// can be defined here because it is private and used only in this file.
template <class Slot>
void KmlOperationsController::ask(const QString& question, const QString& argument, Slot slot) {
    if (!m_question)
        return;
    // An earlier question the user left unanswered must not act on this one's OK.
    forgetQuestion();
    m_question->setQuestionText(question);
    m_question->setOperationArgument(argument);
    connect(m_question->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this, slot);
    m_question->questionWidget()->raise();
    m_question->questionWidget()->show();
}

// The null slot unties every slot of this controller from the signal, so it need not know which
// question was open.
void KmlOperationsController::forgetQuestion() {
    if (m_question)
        disconnect(m_question->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
                   nullptr);
}

} // namespace ZorivanLorix
