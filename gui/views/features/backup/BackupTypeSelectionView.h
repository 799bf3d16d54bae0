#pragma once
// The choice between the backups of the device and its restore to the delivered state, or neither.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class BackupTypeSelectionView;
}

namespace ZorivanLorix {

class BackupTypeSelectionView : public BaseWidget {
    Q_OBJECT
public:
    explicit BackupTypeSelectionView(QWidget* parent = nullptr);
    ~BackupTypeSelectionView() override;

Q_SIGNALS:
    void backupAndRestoreSelected();
    void restoreDeviceSelected();
    void cancelButtonClicked();

private Q_SLOTS:
    void on_backupAndRestoreButton_clicked();
    void on_restoreDeviceButton_clicked();
    void on_cancelButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::BackupTypeSelectionView> m_ui;
};

} // namespace ZorivanLorix
