#pragma once
// One backup in the backup overview: its name and date, and Delete, Restore and Update, which ask the
// overview's questions for this backup (the overview, its parent, connects them: the row knows nothing of
// it).

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class BackupComponentView;
}

namespace ZorivanLorix {

class BackupComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit BackupComponentView(QWidget* parent);
    ~BackupComponentView() override;

    void setName(const QString& name);
    void setDate(const QString& date);
    void setRestoreEnabled(bool enabled);
    void setUpdateEnabled(bool enabled);
    QString name() const { return m_name; }
    bool isSelectable() override { return true; }

Q_SIGNALS:
    void restoreButton_clicked(QString name);
    void deleteButton_clicked(QString name);
    void updateButton_clicked(QString name);

public Q_SLOTS:
    void on_deleteButton_clicked();
    void on_restoreButton_clicked();
    void on_updateButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::BackupComponentView> m_ui;
    QString m_name;
};

} // namespace ZorivanLorix
