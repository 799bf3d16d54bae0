#pragma once
// The my-system page's controller: fills the page with the connected device, removes an installed map
// or service through the back end once the user confirmed it and shows the device as it is afterwards,
// and lets a signed-in user activate the latest map, then offers the download.

#include <QObject>
#include <QString>
#include <QVector>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/DeviceRecords.h"

class QWidget;

namespace ZorivanLorix {

class IQuestionView;
class MySystemView;
class PixmapFromUrlService;

class MySystemController : public QObject {
    Q_OBJECT
public:
    MySystemController(QWidget* workArea, IQuestionView* deleteQuestion, IQuestionView* latestMapQuestion);
    ~MySystemController() override;
    void init();
    void init(const ControllerPeers& given);
    MySystemView* view() const { return m_view; }

    // The pending-action document of the removal of name.
    QString buildUninstallAction(const QString& name);

Q_SIGNALS:
    void return_clicked();
    void DownloadMap();
    void ContentDeleted();

public Q_SLOTS:
    void ShowView();
    void HideView();
    void deleteComponent_slot(QString name);
    void deleteComponentFinish_slot();
    void CheckLatestMap();
    void ConfirmUpdateNow();

private:
    bool checkOperationResult(int& choice);
    int updateCurrentDevice();

    MySystemView* m_view;
    IQuestionView* m_deleteQuestion;
    IQuestionView* m_latestMapQuestion;
    // The device, account and command managers, the progress monitor and the settings store; init takes
    // the program's own for those the caller left null.
    ControllerPeers m_peers;
    QVector<DeviceMapRecord> m_maps;
    QVector<DeviceMapRecord> m_contents;
    QString m_lastComponentName;
    PixmapFromUrlService* m_picture; // a child: the device's picture for the page
};

} // namespace ZorivanLorix
