#include "gui/views/features/backup/BackupManagerView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QListWidgetItem>
#include <QScrollBar>
#include <QSize>
#include <algorithm>

#include "gui/views/common/IQuestionView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/CreateBackupComponentView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/backup/ui_BackupManagerView.h"

namespace ZorivanLorix {

namespace {
// What a backup's list item keeps until its row is made.
constexpr int kNameRole = Qt::UserRole;
constexpr int kDateRole = Qt::UserRole + 1;
constexpr int kRestoreRole = Qt::UserRole + 2;
constexpr int kUpdateRole = Qt::UserRole + 3;
constexpr int kBackupRowHeight = 30;

// The rows a viewport of this height shows at most (a row cut at either edge counts).
int rowsIn(int height) {
    return std::max(1, height / kBackupRowHeight + 2);
}
} // namespace

BackupManagerView::BackupManagerView(QWidget* parent, IQuestionView* deleteQuestion,
                                     IQuestionView* restoreQuestion, IQuestionView* updateQuestion)
    : BaseWidget(parent), m_ui(new Ui::BackupManagerView), m_list(nullptr), m_deleteQuestion(deleteQuestion),
      m_restoreQuestion(restoreQuestion), m_updateQuestion(updateQuestion), m_createBackupView(nullptr),
      m_parent(parent) {
    m_ui->setupUi(this);
    m_list = m_ui->backupListWidget;
    m_list->clear();
    m_list->viewport()->installEventFilter(this);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &BackupManagerView::makeVisibleRows);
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
    if (!m_list)
        return;
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(597, kBackupRowHeight));
    item->setData(kNameRole, name);
    item->setData(kDateRole, date);
    item->setData(kRestoreRole, restoreEnabled);
    item->setData(kUpdateRole, updateEnabled);
    m_list->addItem(item);
    // The rows the unscrolled list shows are there at once; the others follow as they come into view.
    if (m_list->count() <= rowsIn(m_list->maximumViewportSize().height()))
        makeBackupRow(item);
}

void BackupManagerView::makeBackupRow(QListWidgetItem* item) {
    auto* row = new BackupComponentView(this);
    row->setName(item->data(kNameRole).toString());
    row->setDate(item->data(kDateRole).toString());
    row->setRestoreEnabled(item->data(kRestoreRole).toBool());
    row->setUpdateEnabled(item->data(kUpdateRole).toBool());
    m_list->setItemWidget(item, row);
}

void BackupManagerView::makeVisibleRows() {
    if (!m_list || m_list->count() == 0)
        return;
    const QRect area = m_list->viewport()->rect();
    QListWidgetItem* first = m_list->itemAt(area.topLeft());
    const int from = first ? m_list->row(first) : 0;
    const int to = std::min(m_list->count() - 1, from + rowsIn(area.height()) - 1);
    for (int row = from; row <= to; ++row) {
        QListWidgetItem* item = m_list->item(row);
        // The create offer has its row from the start and no backup's name.
        if (!m_list->itemWidget(item) && item->data(kNameRole).isValid())
            makeBackupRow(item);
    }
}

bool BackupManagerView::eventFilter(QObject* watched, QEvent* event) {
    // A viewport that appears or changes its size may show items without their rows yet.
    if (m_list && watched == m_list->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        makeVisibleRows();
    return BaseWidget::eventFilter(watched, event);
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
