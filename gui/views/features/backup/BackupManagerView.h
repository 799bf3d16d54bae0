#pragma once
// The backup overview: a list of backups (Restore, Update, Delete) or the offer to create one, the
// factory-reset box and Back. It asks the delete, restore and update questions and opens the create
// page with a proposed name; the backup controller fills the list and acts on the answers. A backup's
// row is made when it comes into view: a list of thousands of backups costs the rows that show.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QListWidget;
class QListWidgetItem;

namespace Ui {
class BackupManagerView;
}

namespace ZorivanLorix {

class CreateBackupView;
class IQuestionView;

class BackupManagerView : public BaseWidget {
    Q_OBJECT
public:
    // The create page is the parent's child named "CreateBackupView" (made before this view).
    BackupManagerView(QWidget* parent, IQuestionView* deleteQuestion, IQuestionView* restoreQuestion,
                      IQuestionView* updateQuestion);
    ~BackupManagerView() override;

    void clearList();
    void addBackupEntry(const QString& name, const QString& date, bool restoreEnabled, bool updateEnabled);
    void addCreateBackupEntry(const QString& name);
    QListWidget* backupList() const { return m_list; }

Q_SIGNALS:
    void backButton_clicked();
    void factoryRestoreSelected();

public Q_SLOTS:
    void on_pushButton_back_clicked();
    void deleteBackup(QString name);
    void restoreBackup(QString name);
    void updateBackup(QString name);
    void viewCreateBackupNewWidget_slot(QString name);
    void on_factoryRestoreButton_clicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the rows of the backups in view that have none yet.
    void makeVisibleRows();
    void makeBackupRow(QListWidgetItem* item);
    void ask(IQuestionView* question, const QString& text, const QString& name);

    std::unique_ptr<Ui::BackupManagerView> m_ui;
    QListWidget* m_list;
    IQuestionView* m_deleteQuestion;
    IQuestionView* m_restoreQuestion;
    IQuestionView* m_updateQuestion;
    CreateBackupView* m_createBackupView;
    QWidget* m_parent;
};

} // namespace ZorivanLorix
