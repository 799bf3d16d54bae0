#pragma once
// The POI manager: lists the POI files on the device (each a CSV file with an icon of its name), copies
// a POI file from the PC to the device (asking before it replaces one, and for an icon when the file
// came without), deletes one, and changes or resets the icon the device shows for it. Each action is
// one back-end command whose end decides the next step.

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "gui/backend/BackendListReader.h"
#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/csv/PoiIconCheck.h"
#include "gui/views/features/csv/CsvFileEntry.h"

class QTemporaryDir;
class QWidget;

namespace ZorivanLorix {

class PictureVisit;

class CsvIconChangeView;
class CsvMainView;
class DeleteBackupView;
class GeneralConfirmationView;

// The file dialog's filter of a ";"-separated extension list: "png;bmp" gives "*.png *.bmp".
QString buildFileDialogFilter(const QString& extensions);

class CsvController : public QObject {
    Q_OBJECT
public:
    // Its views are made in the work area, which owns them.
    explicit CsvController(QWidget* workArea);
    ~CsvController() override;
    void init();
    void init(const ControllerPeers& given);
    void HideViews();
    void SendImportFilesCommand(const QString& path, bool overwrite);
    // Reads the answer in the segment, a slice at a time; once it is read whole, `read` gets 0 for a POI
    // file list, which then is the controller's, and -1 otherwise (the list stays as it was).
    void ReadFilesResponse(std::function<void(int)> read);
    // The icon as the device may show it: a picture larger than 40 x 25 is written reduced to exactly that
    // size into folder (replacing a file of its name there only once complete) and that copy's path is
    // returned; any other picture's own path. It may take seconds and holds the thread it runs on: the
    // icon change does the same work on the picture worker.
    QString PrepareIcon(const QString& iconPath, const QString& folder);

    CsvMainView* mainView() const { return m_mainView; }
    DeleteBackupView* deleteQuestion() const { return m_deleteQuestion; }
    GeneralConfirmationView* errorView() const { return m_errorView; }
    GeneralConfirmationView* informationView() const { return m_informationView; }
    CsvIconChangeView* iconView() const { return m_iconView; }
    const QVector<CsvFileEntry>& files() const { return m_files; }

Q_SIGNALS:
    void csvMainViewHidden();

public Q_SLOTS:
    void GetFiles();
    void SaveFilesList(int exitCode);
    void DeleteFile(QString name);
    void AskIfDeleteFile(QString name);
    void ChooseFileToCopyOnDevice();
    void CopyFileToDevice(QString path);
    void SaveDeleteFileResponse(int exitCode);
    void SaveImportFileResponse(int exitCode);
    void ImportWithOverwrite(QString ignored);
    void ShowIconChangeView(QString name);
    void ChangeIcon();
    void ChangeIconToDefault();
    void SendAddFileCommand(QString iconPath);
    void SaveAddFileCommandResponse(int exitCode);
    void DisconnectTemporaryConnections();
    void UpdateIcon(QString name);

private:
    // Shows the list just read, with the limit message after an import that reached the device's limit.
    void showFilesList(bool importOk);
    // Starts the followed operation unless the command was refused.
    void follow(int operation, void (CsvController::*finish)(int));
    // The back end's final status; on a failure its dialog was shown and answer holds the user's choice.
    bool checkStatus(int& exitCode, int& answer);
    // The icon prepared by the job of that number goes to the back end, unless a later job or the page's
    // end came first.
    void sendIcon(quint64 job, const std::shared_ptr<QTemporaryDir>& folder, const QString& file);

    // The command manager, the progress monitor, the settings store and the device manager; init takes
    // the program's own for those the caller left null.
    ControllerPeers m_peers;
    CsvMainView* m_mainView;
    DeleteBackupView* m_deleteQuestion;
    GeneralConfirmationView* m_errorView;
    GeneralConfirmationView* m_informationView;
    CsvIconChangeView* m_iconView;
    QVector<CsvFileEntry> m_files;
    QString m_copyPath;
    QString m_iconTarget;
    qint32 m_maxPois = 0;
    qint32 m_maxPoiFiles = 0;
    QString m_importPath;
    bool m_overwrite = false;
    QString m_iconPath;
    bool m_defaultIcon = false;
    QString m_deleteName;
    bool m_importOk = false;
    // Where the reduced icon sent last waits for the back end: a folder of this program's alone.
    std::shared_ptr<QTemporaryDir> m_iconFolder;
    // The number of the icon being prepared; a prepared icon of another number is not sent.
    quint64 m_iconJob = 0;
    BackendListReader m_reader;
    PoiIconCheck m_iconCheck;
    // The list's visit: what its icons may cost the decoder, from the list shown to the page left.
    std::shared_ptr<PictureVisit> m_visit;
    // A new visit for the list shown; the one before ends.
    void startVisit();
    void endVisit();
};

} // namespace ZorivanLorix
