#pragma once
// The overview's offer to create a backup when the device has none, with the name it proposes.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class CreateBackupComponentView;
}

namespace ZorivanLorix {

class CreateBackupComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit CreateBackupComponentView(QWidget* parent = nullptr);
    ~CreateBackupComponentView() override;

    void setName(const QString& name);
    QString name() const { return m_name; }
    bool isSelectable() override { return true; }

Q_SIGNALS:
    void createNewBackup_clicked(QString name);

public Q_SLOTS:
    void on_pushButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::CreateBackupComponentView> m_ui;
    QString m_name;
};

} // namespace ZorivanLorix
