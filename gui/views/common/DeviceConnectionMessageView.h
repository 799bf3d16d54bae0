#pragma once
// The page that asks the user to connect the device: a headline, the owner's instruction text, a
// return button and a retry button the owner captions. Both buttons close the page.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QLabel;
class QPushButton;

namespace Ui {
class DeviceConnectionMessageView;
}

namespace ZorivanLorix {

class DeviceConnectionMessageView : public BaseWidget {
    Q_OBJECT
public:
    explicit DeviceConnectionMessageView(QWidget* parent = nullptr);
    ~DeviceConnectionMessageView() override;

    void setRetryButtonText(const QString& caption);
    void setMessageText(const QString& text);

Q_SIGNALS:
    void returnClicked();
    void retry();

private Q_SLOTS:
    void on_returnButton_clicked();
    void on_retryButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::DeviceConnectionMessageView> m_ui;
    QLabel* m_messageLabel;
    QPushButton* m_retryButton;
};

} // namespace ZorivanLorix
