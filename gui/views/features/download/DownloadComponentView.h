#pragma once
// One row of a download list: a content item's name, size, short description with the full one
// behind "More", the end of its subscription and its download button. The button asks the controller,
// which checks that the device is still there and then goes on with the row's item: the product group
// page for items with optional packages, otherwise the package addresses at once.

#include <QString>
#include <memory>

#include "gui/core/ServerRecords.h"
#include "gui/views/common/BaseWidget.h"

namespace Ui {
class DownloadComponentView;
}

namespace ZorivanLorix {

class DownloadComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit DownloadComponentView(QWidget* parent);
    ~DownloadComponentView() override;

    void setContentItem(const ContentItem& item);
    const ContentItem& contentItem() const { return m_item; }
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setSize(const QString& size);
    void setMoreInfoText(const QString& text);
    // An ISO date-time; only its date part is shown.
    void setValidUntil(const QString& date);
    // After a subscription's end the button only shows what the item holds: all its packages, without
    // the product group page.
    void setInfoMode(const QString& buttonText);
    bool infoMode() const { return m_infoMode; }

Q_SIGNALS:
    void downloadClicked(ZorivanLorix::DownloadComponentView* row);

public Q_SLOTS:
    void on_downloadButton_clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::DownloadComponentView> m_ui;
    QString m_moreInfoText;
    ContentItem m_item;
    QString m_validUntilPattern;
    bool m_infoMode = false;
};

} // namespace ZorivanLorix
