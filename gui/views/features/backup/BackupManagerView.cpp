/*
 * Shows a list of backups and turns clicks in its rows into questions or the create page. Each add
 * method stores a record in m_backups and tells m_rows about the new rows; RowsInView calls
 * makeBackupRow with an index, and that builds the widget from the record at the same index. The
 * two must therefore grow and be cleared together. A row's signal brings the backup's name to a
 * slot here, which fills the matching question and shows it; the answer is not handled here.
 */
#include "gui/views/features/backup/BackupManagerView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QSize>

#include "gui/core/FilledText.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/RowsInView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/CreateBackupComponentView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/backup/ui_BackupManagerView.h"

namespace ZorivanLorix {

namespace {
constexpr int kRowWidth = 597;
constexpr int kBackupRowHeight = 30;
// The create row is taller than a backup's, so addCreateBackupEntry passes its own size instead of
// relying on the one given to RowsInView.
constexpr int kCreateRowHeight = 40;
} // namespace

BackupManagerView::BackupManagerView(QWidget* parent, CreateBackupView* createPage,
                                     IQuestionView* deleteQuestion, IQuestionView* restoreQuestion,
                                     IQuestionView* updateQuestion)
    : BaseWidget(parent), m_ui(new Ui::BackupManagerView), m_list(nullptr), m_rows(nullptr),
      m_deleteQuestion(deleteQuestion), m_restoreQuestion(restoreQuestion), m_updateQuestion(updateQuestion),
      m_createBackupView(createPage) {
    m_ui->setupUi(this);
    m_list = m_ui->backupListWidget;
    m_list->clear();
    m_rows = new RowsInView(m_list, QSize(kRowWidth, kBackupRowHeight),
                            [this](int index) { return makeBackupRow(index); });
    // The rows the unscrolled list shows are there at once; the others follow as they come into view.
    m_rows->setMakeFirstRowsAtOnce(true);
    setObjectName(QStringLiteral("BackupManagerView"));
    setAccessibleName(QStringLiteral("BackupFileView"));
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
BackupManagerView::~BackupManagerView() = default;

void BackupManagerView::clearList() {
    m_backups.clear();
    m_rows->clear();
}

void BackupManagerView::addBackupEntry(const QString& name, const QString& date, bool restoreEnabled,
                                       bool updateEnabled) {
    // The record goes in first: a row may be made at once, and makeBackupRow then reads m_backups
    // at the new index.
    m_backups.append({name, date, restoreEnabled, updateEnabled});
    m_rows->append(1);
}

void BackupManagerView::addBackupEntries(const QVector<BackupRow>& backups) {
    m_backups += backups;
    m_rows->append(int(backups.size()));
}

QWidget* BackupManagerView::makeBackupRow(int index) {
    const BackupRow& backup = m_backups.at(index);
    auto* row = new BackupComponentView(this);
    connect(row, &BackupComponentView::deleteButton_clicked, this, &BackupManagerView::deleteBackup);
    connect(row, &BackupComponentView::restoreButton_clicked, this, &BackupManagerView::restoreBackup);
    connect(row, &BackupComponentView::updateButton_clicked, this, &BackupManagerView::updateBackup);
    row->setName(backup.name);
    row->setDate(backup.date);
    row->setRestoreEnabled(backup.restoreEnabled);
    row->setUpdateEnabled(backup.updateEnabled);
    return row;
}

void BackupManagerView::addCreateBackupEntry(const QString& name) {
    auto* row = new CreateBackupComponentView(this);
    row->setName(name);
    connect(row, &CreateBackupComponentView::createNewBackup_clicked, this,
            &BackupManagerView::viewCreateBackupNewWidget_slot);
    // An empty record holds the place of this ready-made row. Without it, a backup added next
    // would be row 1 of the list but record 0, and makeBackupRow(1) would read past the end.
    m_backups.append(BackupRow());
    m_rows->appendMade(row, QSize(kRowWidth, kCreateRowHeight));
}

// The name goes two ways: filled into the text for the reader, and unchanged as the operation's
// argument. Both are set before the question shows, so nothing from an earlier backup appears in
// it.
void BackupManagerView::ask(IQuestionView* question, const QString& text, const QString& name) {
    if (!question)
        return;
    // The question is rich text; the backup's name is shown as it is written.
    question->setQuestionText(filledText(text, {{QStringLiteral("[BackupName]"), name}}, TextForm::Markup));
    question->setOperationArgument(name);
    question->questionWidget()->raise();
    question->questionWidget()->show();
}

void BackupManagerView::deleteBackup(QString name) {
    // Translated at the click, so the text follows the current language. A translation has to keep
    // the mark [BackupName] exactly, or the name has no place to go.
    ask(m_deleteQuestion,
        QCoreApplication::translate("ZorivanLorix::BackupManagerView",
                                    "1138||Do you really want to delete the backup [BackupName]?"),
        name);
}

void BackupManagerView::restoreBackup(QString name) {
    ask(m_restoreQuestion,
        QCoreApplication::translate("ZorivanLorix::BackupManagerView",
                                    "1140||Do you really want to restore the backup [BackupName]?"),
        name);
}

void BackupManagerView::updateBackup(QString name) {
    ask(m_updateQuestion,
        QCoreApplication::translate("ZorivanLorix::BackupManagerView",
                                    "1139||Do you really want to update the backup [BackupName]?"),
        name);
}

void BackupManagerView::viewCreateBackupNewWidget_slot(QString name) {
    if (!m_createBackupView)
        return;
    // Set before the page shows: this replaces whatever was typed there earlier and decides anew
    // whether Next is on.
    m_createBackupView->setName(name);
    m_createBackupView->raise();
    m_createBackupView->show();
}

void BackupManagerView::on_pushButton_back_clicked() {
    Q_EMIT backButton_clicked();
}

void BackupManagerView::on_factoryRestoreButton_clicked() {
    Q_EMIT factoryRestoreSelected();
}

void BackupManagerView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
