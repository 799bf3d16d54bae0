#pragma once
// The page on which the user picks the optional packages of one content item: one row per optional
// package, the item's total size, the fill bar of the device memory the selection would take, and
// Back, Next and (for the device restore) Cancel. It does no server or device work and keeps no time:
// it marks a change of the selection, says when its size checks begin (an item shown) and end (the user
// left), sends a check of the selection when its controller asks for one, and shows what the controller
// answers.

#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "gui/core/ServerRecords.h"
#include "gui/views/common/BaseWidget.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class ProductGroupSelectionView;
}

namespace ZorivanLorix {

class ProductGroupComponentView;

class ProductGroupSelectionView : public BaseWidget {
    Q_OBJECT
public:
    explicit ProductGroupSelectionView(QWidget* parent = nullptr);
    ~ProductGroupSelectionView() override;

    // Whether the size checks have stopped, kept where others stop them too (a reset, a login): the page
    // clears it when it shows an item and sets it when the user leaves; its controller's checks end at
    // the first tick that finds it set.
    struct StopFlag {
        std::function<void(bool stopped)> set;
        std::function<bool()> isSet;
    };
    void setStopFlag(StopFlag flag);

    // The item's rows and texts; its description is shown in the short form its controller made of it,
    // and whole behind "More".
    void showContentItem(const ContentItem& item, const QString& shortDescription);
    void setTitle(const QString& title);
    void setMemoryText(const QString& text);
    // The share of the device memory the selection takes; above 100 (a negative number passed as
    // unsigned included) it does not fit.
    void setMemoryUsage(unsigned int percent);
    void setNextDisabled(bool disabled);
    void hideDescription();
    void showCancelButton();
    // A size check of the current selection (CallCheckSize_signal), the selection held while it is sent.
    void sendSizeCheck();

    // Set when the selection changed since the last size check; the controller clears it after a
    // failed check so that none follows until the selection changes again.
    bool sizeCheckPending = false;

Q_SIGNALS:
    void CallCheckSize_signal(QString itemId, QVector<QString> packageNames);
    void RequestContentUrl_signal(QString itemId, QVector<QString> packageIds);
    void productGroup_shown();
    void productGroup_hidden();
    void cancelSelected();
    // The page's size checks begin (an item is shown, after its first check) and end (the user left it).
    void sizeChecksBegin();
    void sizeChecksEnd();

public Q_SLOTS:
    void Tree_itemSelectionChange();
    void on_back_clicked();
    void on_next_clicked();
    void on_cancelButton_clicked();
    void on_pushButtonSelectAll_clicked();
    void on_pushButtonCancelSelection_clicked();
    void checkBoxStateChange(const ZorivanLorix::ProductGroupComponentView* row, int state);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QList<QTreeWidgetItem*> allRows() const;
    QVector<QString> selectedNames() const;
    ProductGroupComponentView* rowWidget(QTreeWidgetItem* item) const;
    void leave();
    void setStopped(bool stopped);

    std::unique_ptr<Ui::ProductGroupSelectionView> m_ui;
    ContentItem m_item;
    bool m_anyRowSelected = false;
    QString m_moreInfoText;
    QTreeWidget* m_tree = nullptr;
    QRect m_formNextPlace; // where the form puts Next
    StopFlag m_stopFlag;
};

// The size texts of the page ("[Size] MB" / "[Size] KB"): an item's total cut to two decimals, and a
// package's in whole units.
QString productGroupTotalSizeText(const ContentItem& item);
QString productGroupPackageSizeText(const QString& fileSizeUncompressed);

} // namespace ZorivanLorix
