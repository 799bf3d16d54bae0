#pragma once
// Step 3 of the device-restore wizard: the device, registration and drive chosen before, the warnings
// about the restore, and Next only once the user ticked the confirmation box. Every show starts with
// the box unticked. The page is not modal and never hides itself: it reports through signals.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class ValidationView;
}

namespace ZorivanLorix {

class ValidationView : public BaseWidget {
    Q_OBJECT
public:
    explicit ValidationView(QWidget* parent = nullptr);
    ~ValidationView() override;

    // Names come from the user, the server and the device: shown as plain text.
    void setDevice(const QString& text);
    void setName(const QString& text);
    void setDrive(const QString& text);

public Q_SLOTS:
    void show();
    void on_confirmationCheckBox_toggled(bool ticked);
    void on_nextButton_clicked();
    void on_cancelButton_clicked();
    void on_backButton_clicked();

Q_SIGNALS:
    void nextSelected();
    void cancelSelected();
    void backSelected();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::ValidationView> m_ui;
    QString m_name;
    QString m_drive;
    QString m_device;
};

} // namespace ZorivanLorix
