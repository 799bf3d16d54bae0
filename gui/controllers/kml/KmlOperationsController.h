#pragma once
// The recorded tracks (.kml files) on the device: lists them, copies a .kml file from the PC to the
// device (asking before it replaces one), copies a track to a folder on the PC (asking before it
// replaces a file there) and deletes a track, each through one back-end command whose end decides the
// next step.

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

#include "gui/backend/BackendListReader.h"
#include "gui/controllers/ControllerPeers.h"

class QWidget;

namespace ZorivanLorix {

class IWorkArea;

class GeneralConfirmationView;
class IQuestionView;
class KmlManagerView;

class KmlOperationsController : public QObject {
    Q_OBJECT
public:
    // A device found gone leads back to the work area's welcome page.
    explicit KmlOperationsController(IWorkArea& work);
    ~KmlOperationsController() override;

    // The success page and the overwrite question may be null (then nothing is shown or asked).
    void init(KmlManagerView* view, GeneralConfirmationView* successView, IQuestionView* question);
    void init(KmlManagerView* view, GeneralConfirmationView* successView, IQuestionView* question,
              const ControllerPeers& given);
    void requestKmlFiles();
    void HideView();
    // The back end's final status; on a failure its dialog was shown and answer holds the user's choice.
    bool CheckOperationStatus(int& answer);
    // Reads the track list from the answer in the segment, a slice at a time; once it is read whole, the
    // list (empty for an answer of another kind) goes to `read` with 0 for a track answer, -1 otherwise.
    void ReadKmlResponse(std::function<void(int)> read);
    const QVector<QPair<QString, QString>>& tracks() const { return m_tracks; }

public Q_SLOTS:
    void GetKmlFilesFinish_slot(int exitCode);
    void CopyToDevice_slot();
    void ImportKmlFinish_slot(int exitCode);
    void callDeleteKml_slot(QString name);
    void DeleteKmlFinish_slot(int exitCode);
    void callExportKml_slot(QString folder);
    void ExportKmlFinish_slot(int exitCode);
    void SendImportKmlCommand(QString path, bool overwrite);
    void SendImportKmlCommand(QString path);
    void SendExportKmlCommand();
    void SelectExportPath(QString name);
    void OverwriteFileOnDevice(QString path);

private:
    // Follows the operation the command manager has just started, unless it refused the start.
    void follow(int operation, void (KmlOperationsController::*finish)(int));
    void stopFollowing(void (KmlOperationsController::*finish)(int));
    // Shows the welcome page when the device went away during the operation; the last exit code.
    int commonStart();
    // Asks the question, whose OK goes to slot alone (a slot without a parameter leaves the argument).
    template <class Slot> void ask(const QString& text, const QString& argument, Slot slot);
    void forgetQuestion();

    // The command manager, the progress monitor and the settings store; init takes the program's own for
    // those the caller left null.
    ControllerPeers m_peers;
    KmlManagerView* m_view = nullptr;
    GeneralConfirmationView* m_successView = nullptr;
    IQuestionView* m_question = nullptr;
    QString m_exportFolder;
    QString m_exportName;
    QString m_chosenFile;
    QVector<QPair<QString, QString>> m_tracks;
    IWorkArea& m_work;
    BackendListReader m_reader;
    QString m_importPath;
    bool m_overwrite = false;
    QString m_deleteName;
};

} // namespace ZorivanLorix
