#include "gui/views/features/backup/BackupManagerView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>

#include "gui/views/common/IQuestionView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/CreateBackupComponentView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/backup/ui_BackupManagerView.h"

namespace ZorivanLorix {

BackupManagerView::BackupManagerView(QWidget* parent, IQuestionView* deleteQuestion,
                                     IQuestionView* restoreQuestion, IQuestionView* updateQuestion)
    : BaseWidget(parent), m_ui(new Ui::BackupManagerView), m_list(nullptr), m_deleteQuestion(deleteQuestion),
      m_restoreQuestion(restoreQuestion), m_updateQuestion(updateQuestion), m_createBackupView(nullptr),
      m_parent(parent) {
    m_ui->setupUi(this);
    m_list = m_ui->backupListWidget;
    m_list->clear();
    if (parent)
        m_createBackupView = parent->findChild<CreateBackupView*>(QStringLiteral("CreateBackupView"));
    setObjectName(QStringLiteral("BackupManagerView"));
    setAccessibleName(QStringLiteral("BackupFileView"));
}

BackupManagerView::~BackupManagerView() = default;

void BackupManagerView::clearList() {
    if (m_list)
        m_list->clear();
}

void BackupManagerView::addBackupEntry(const QString& name, const QString& date, bool restoreEnabled,
                                       bool updateEnabled) {
    auto* row = new BackupComponentView(this);
    row->setName(name);
    row->setDate(date);
    row->setRestoreEnabled(restoreEnabled);
    row->setUpdateEnabled(updateEnabled);
    if (!m_list)
        return;
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(597, 30));
    m_list->addItem(item);
    m_list->setItemWidget(item, row);
}

void BackupManagerView::addCreateBackupEntry(const QString& name) {
    auto* row = new CreateBackupComponentView(this);
    row->setName(name);
    connect(row, &CreateBackupComponentView::createNewBackup_clicked, this,
            &BackupManagerView::viewCreateBackupNewWidget_slot);
    if (!m_list)
        return;
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(597, 40));
    m_list->addItem(item);
    m_list->setItemWidget(item, row);
}

void BackupManagerView::ask(IQuestionView* question, const QString& text, const QString& name) {
    if (!question)
        return;
    // The question is rich text; the backup's name is shown as it is written.
    question->setQuestionText(QString(text).replace(QStringLiteral("[BackupName]"), name.toHtmlEscaped()));
    question->setOperationArgument(name);
    question->questionWidget()->raise();
    question->questionWidget()->show();
}

void BackupManagerView::deleteBackup(QString name) {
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
