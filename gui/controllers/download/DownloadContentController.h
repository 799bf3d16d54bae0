#pragma once
// The download of maps, services and device software: the content the account server offers for the
// selected registration, shown as the purchased and the free list, the pick of an item (and of its
// optional packages on the product group page, with the space check while packages are picked), and
// the item a start file names. The chosen item's installation is DownloadInstallation's, made and
// owned here; this class stays the one face of the download to the shell.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/download/DownloadStepRules.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ServerRecords.h"

class QWidget;

namespace ZorivanLorix {

class DeleteBackupView;
class DownloadComponentView;
class DownloadContentView;
class DownloadInstallation;
class GroupSizeChecks;
class GeneralConfirmationView;
class IntegrityCheckPopUp;
class IWorkArea;
class OperationalInformationView;
class ProductGroupSelectionView;
class RowsInView;
class SelectDownloadView;
class StartFileReader;

class DownloadContentController : public QObject {
    Q_OBJECT
public:
    // The pages are the shell's: the two lists, the chosen download's page and the optional packages' page;
    // the installation's own pages are made in workArea, and the integrity question is kept for it.
    DownloadContentController(IWorkArea& work, QWidget* workArea, DownloadContentView* lists,
                              SelectDownloadView* chosen, ProductGroupSelectionView* groupView,
                              IntegrityCheckPopUp* integrityCheckPopUp);
    ~DownloadContentController() override;

    // Fetches the managers and connects the pages. The start file is the program's one unless another
    // is given.
    void init(StartFileReader* startFile = nullptr);
    void init(StartFileReader* startFile, const ControllerPeers& peers);

    // The start for a start file: its item is chosen from the answer without the lists.
    void requestContentList();

    const ContentListResult& contentList() const { return m_contentList; }
    QString contentItemId() const { return m_contentItemId; }
    bool startedFromStartFile() const { return m_startedFromStartFile; }
    // The packages of the last address answer, as the installation takes them.
    const QVector<DownloadPackage_T>& packages() const;
    bool integrityCheck() const;
    OperationalInformationView* resultPage() const;
    GeneralConfirmationView* confirmationView() const;
    DeleteBackupView* questionView() const;

Q_SIGNALS:
    void showWelcomeWidget_signal();
    // After a device upgrade's result page: the device is to be removed safely.
    void removeDevice_signal();
    void hideInfoView();

public Q_SLOTS:
    void RunDownloadProcess();
    void GetContentListFinish_slot();
    void CallCheckSize_slot(QString itemId, QVector<QString> packageNames);
    void CheckSizeFinish_slot();
    // The chosen item's installation starts with its package addresses.
    void RequestContentUrl_slot(QString itemId, QVector<QString> packageIds);
    void selectDownloadViewBack_slot();
    // A row's download button: its item goes on while the current device is still there.
    void downloadClicked_slot(ZorivanLorix::DownloadComponentView* row);
    void deviceDisconnected_slot(ZorivanLorix::DownloadComponentView* row);
    void HideViews();
    void ProductGroupHidden();

private:
    // Runs a result getter of the query manager. On a server or connection failure the error dialog
    // is shown, its choice goes to `choice` (Cancel also leads to the welcome page) and false comes back.
    template <class Result>
    bool callQueryGetter(void (IQueryManager::*getter)(Result&), Result& result, int& choice);
    void startContentListQuery();
    void buildDownloadLists();
    // The row of a list's item at `position`, made when it comes into view: long lists would otherwise
    // take seconds to fill.
    QWidget* makeRow(bool purchased, int position);
    void handleStartFileItem();
    // The product group page for an item with optional packages to pick, else (or with allPackages, as
    // after a subscription's end) the addresses of all its packages.
    void goOnWith(const ContentItem& item, bool allPackages);
    const ContentItem* findItem(const QString& id) const;
    // The space check's answer from the segment; raises the back end's failure.
    void readCheckSizeAnswer();
    bool checkSizeAnswerOk(int& choice);

    QWidget* m_parentWidget;
    // The query, device and command managers, the progress monitor and the settings store, which the
    // installation shares; init takes the program's own for those the caller left null.
    ControllerPeers m_peers;
    // The window owns the pages; it may go first at the end.
    QPointer<DownloadContentView> m_downloadContentView;
    QPointer<ProductGroupSelectionView> m_productGroupSelectionView;
    GroupSizeChecks* m_sizeChecks = nullptr; // the package page's, while it shows an item
    QPointer<SelectDownloadView> m_selectDownloadView;
    ContentListResult m_contentList;
    // The lists' rows, and the items each list shows, in its order, as indexes into the content list.
    QPointer<RowsInView> m_purchasedRows;
    QPointer<RowsInView> m_freeRows;
    QVector<int> m_purchasedItems;
    QVector<int> m_freeItems;
    // After the list it names its items from: it goes first.
    std::unique_ptr<DownloadInstallation> m_installation;
    CheckSizeAnswer m_checkSizeAnswer;
    QString m_contentItemId;
    QString m_checkSizeItemId;
    QVector<QString> m_checkSizePackageNames;
    bool m_startedFromStartFile = false;
    QString m_clientTypeFilter;
    QString m_contentItemVersion;
    // The size patterns of the rows, translated once per fill.
    QString m_megabytePattern;
    QString m_kilobytePattern;
    StartFileReader* m_startFile = nullptr;
};

} // namespace ZorivanLorix
