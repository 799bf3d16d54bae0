#pragma once
// The backup overview: a list of backups (Restore, Update, Delete) or the offer to create one, the
// factory-reset box and Back. It asks the delete, restore and update questions and opens the create
// page with a proposed name; the backup controller fills the list and acts on the answers. A backup's
// row is made when it comes into view: a list of thousands of backups costs the rows that show.

#include <QString>
#include <QVector>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QListWidget;

namespace Ui {
class BackupManagerView;
}

namespace ZorivanLorix {

class CreateBackupView;
class IQuestionView;
class RowsInView;

class BackupManagerView : public BaseWidget {
    Q_OBJECT
public:
    // The create offer's row opens createPage with the proposed name; each backup row's buttons ask their
    // question. Any of them may be null: its button then does nothing.
    BackupManagerView(QWidget* parent, CreateBackupView* createPage, IQuestionView* deleteQuestion,
                      IQuestionView* restoreQuestion, IQuestionView* updateQuestion);
    ~BackupManagerView() override;

    // What a backup's row shows; kept until its row is made.
    struct BackupRow {
        QString name;
        QString date;
        bool restoreEnabled = false;
        bool updateEnabled = false;
    };

    void clearList();
    void addBackupEntry(const QString& name, const QString& date, bool restoreEnabled, bool updateEnabled);
    // Every backup in order, as addBackupEntry adds one.
    void addBackupEntries(const QVector<BackupRow>& backups);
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

private:
    QWidget* makeBackupRow(int index);
    void ask(IQuestionView* question, const QString& text, const QString& name);

    std::unique_ptr<Ui::BackupManagerView> m_ui;
    QListWidget* m_list;
    RowsInView* m_rows;
    // One per row of the list, in its order; the create offer's is empty.
    QVector<BackupRow> m_backups;
    IQuestionView* m_deleteQuestion;
    IQuestionView* m_restoreQuestion;
    IQuestionView* m_updateQuestion;
    CreateBackupView* m_createBackupView;
};

} // namespace ZorivanLorix
