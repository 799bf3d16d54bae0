#pragma once
// One row of a download list: a content item's name, size, short description with the full one
// behind "More", the end of its subscription and its download button. The button asks the controller,
// which checks that the device is still there and then lets the row go on: the product group page for
// items with optional packages, otherwise the package addresses at once.

#include <QString>
#include <QVector>
#include <memory>

#include "gui/core/ServerRecords.h"
#include "gui/views/common/BaseWidget.h"

namespace Ui {
class DownloadComponentView;
}

namespace ZorivanLorix {

class ProductGroupSelectionView;

class DownloadComponentView : public BaseWidget {
    Q_OBJECT
public:
    DownloadComponentView(QWidget* parent, ProductGroupSelectionView* groupView);
    ~DownloadComponentView() override;

    void setContentItem(const ContentItem& item);
    const ContentItem& contentItem() const { return m_item; }
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setSize(const QString& size);
    void setMoreInfoText(const QString& text);
    QString moreInfoText() const { return m_moreInfoText; }
    // An ISO date-time; only its date part is shown.
    void setValidUntil(const QString& date);
    // After a subscription's end the button only shows what the item holds.
    void setInfoMode(const QString& buttonText);
    // What the button leads to once the controller let it go on.
    void download();

Q_SIGNALS:
    void RequestContentUrlSimpleDownload_signal(QString itemId, QVector<QString> packageIds);
    void downloadClicked(ZorivanLorix::DownloadComponentView* row);

public Q_SLOTS:
    void on_downloadButton_clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::DownloadComponentView> m_ui;
    QString m_moreInfoText;
    ProductGroupSelectionView* m_groupView;
    ContentItem m_item;
    QString m_validUntilPattern;
    bool m_infoMode = false;
};

} // namespace ZorivanLorix
