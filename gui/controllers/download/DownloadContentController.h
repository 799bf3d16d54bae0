#pragma once
// The download of maps, services and device software: the content the account server offers for the
// selected registration, shown as the purchased and the free list, the pick of an item (and of its
// optional packages on the product group page), and the item a start file names. What follows the
// user's choice (space check, package addresses, installation) runs through IContentDownloadSteps.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

#include "gui/core/IQueryManager.h"
#include "gui/core/ServerRecords.h"

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace ZorivanLorix {

class DownloadComponentView;
class DownloadContentView;
class IContentDownloadSteps;
class IntegrityCheckPopUp;
class IDeviceManager;
class IStatusProgress;
class ProductGroupSelectionView;
class SelectDownloadView;
class StartFileReader;

class DownloadContentController : public QObject {
    Q_OBJECT
public:
    // The lists and the selected-download page are found in the work area by their object names;
    // the integrity question is kept for the installation.
    DownloadContentController(QWidget* workArea, ProductGroupSelectionView* groupView,
                              IntegrityCheckPopUp* integrityCheckPopUp);
    ~DownloadContentController() override;

    // Fetches the managers and connects the pages; steps are the owner's, kept for the controller's life.
    // The start file is the program's one unless another is given.
    void init(IContentDownloadSteps* steps, StartFileReader* startFile = nullptr);

    // The start for a start file: its item is chosen from the answer without the lists.
    void requestContentList();

    // Runs a result getter of the query manager. On a server or connection failure the error dialog
    // is shown, its choice goes to `choice` (Cancel also leads to the welcome page) and false comes back.
    template <class Result>
    bool callQueryGetter(void (IQueryManager::*getter)(Result&), Result& result, int& choice) {
        return runQueryGetter([this, getter, &result]() { (m_queryManager->*getter)(result); }, choice);
    }

    const ContentListResult& contentList() const { return m_contentList; }
    QString contentItemId() const { return m_contentItemId; }
    bool startedFromStartFile() const { return m_startedFromStartFile; }
    // The item of contentItemId in the kept list, or null.
    const ContentItem* currentItem() const;

Q_SIGNALS:
    void showWelcomeWidget_signal();
    void hideInfoView();
    void checkMapVersionRetrySignal();

public Q_SLOTS:
    void RunDownloadProcess();
    void GetContentListFinish_slot();
    void CallCheckSize_slot(QString itemId, QVector<QString> packageNames);
    void RequestContentUrl_slot(QString itemId, QVector<QString> packageIds);
    void selectDownloadViewBack_slot();
    void selectDownloadViewNext_slot();
    void deviceDisconnected_slot(ZorivanLorix::DownloadComponentView* row);
    void HideViews();
    void ProductGroupHidden();

private:
    bool runQueryGetter(const std::function<void()>& get, int& choice);
    void startContentListQuery();
    void buildDownloadLists();
    // The list item of an item; its row widget is made once the item comes into view (long lists
    // would otherwise take seconds to fill).
    void addListItem(QListWidget* list, int itemIndex, bool purchased);
    void makeVisibleRows(QListWidget* list);
    void makeRow(QListWidgetItem* listItem);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void handleStartFileItem();
    const ContentItem* findItem(const QString& id) const;

    QWidget* m_parentWidget;
    IQueryManager* m_queryManager = nullptr;
    IDeviceManager* m_deviceManager = nullptr;
    IStatusProgress* m_statusProgress = nullptr;
    // The window owns the pages; it may go first at the end.
    QPointer<DownloadContentView> m_downloadContentView;
    QPointer<ProductGroupSelectionView> m_productGroupSelectionView;
    QPointer<SelectDownloadView> m_selectDownloadView;
    ContentListResult m_contentList;
    QString m_contentItemId;
    QString m_checkSizeItemId;
    QVector<QString> m_checkSizePackageNames;
    QVector<QString> m_urlPackageIds;
    bool m_startedFromStartFile = false;
    QString m_clientTypeFilter;
    QString m_contentItemVersion;
    // The size patterns of the rows, translated once per fill.
    QString m_megabytePattern;
    QString m_kilobytePattern;
    IntegrityCheckPopUp* m_integrityCheckPopUp;
    IContentDownloadSteps* m_steps = nullptr;
    StartFileReader* m_startFile = nullptr;
};

} // namespace ZorivanLorix
