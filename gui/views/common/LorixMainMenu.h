#pragma once
// The side menu: six checkable buttons that open the main pages. At most one is highlighted, the one
// whose page is shown; the buttons are in no group, the selection rule alone keeps it so.

#include <memory>

#include "gui/views/common/BaseWidget.h"

class QAbstractButton;

namespace Ui {
class LorixMenu;
}

namespace ZorivanLorix {

class LorixMainMenu : public BaseWidget {
    Q_OBJECT
public:
    explicit LorixMainMenu(QWidget* parent = nullptr);
    ~LorixMainMenu() override;

    void HighlightDownloadMenuEntry();
    void HighlightBackupMenuEntry();
    void setManualButtonDisabled(bool disabled);
    void setBackupButtonDisabled(bool disabled);

Q_SIGNALS:
    void updateSoftware_pushButton_clicked();
    void downloadMaps_pushButton_clicked();
    void backupAndRestore_pushButton_clicked();
    void shop_pushButton_clicked();
    void mySystem_pushButton_clicked();
    void manual_pushButton_clicked();

public Q_SLOTS:
    void on_m_shopButton_clicked();
    void on_m_updateButton_clicked();
    void on_m_downloadButton_clicked();
    void on_m_backupButton_clicked();
    void on_m_systemButton_clicked();
    void on_m_manualButton_clicked();
    // Takes the highlight off; the last highlighted button is still remembered.
    void DeselectMenuEntry();
    void HighlightShopMenuEntry();

protected:
    void changeEvent(QEvent* event) override;

private:
    void select(QAbstractButton* button);

    std::unique_ptr<Ui::LorixMenu> m_ui;
    QAbstractButton* m_currentButton = nullptr;
};

} // namespace ZorivanLorix
