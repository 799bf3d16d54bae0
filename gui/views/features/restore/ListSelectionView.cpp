#include "gui/views/features/restore/ListSelectionView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidgetItem>

#include "gui/errors/LinkOpener.h"
#include "gui/views/features/device/RegistrationSelectionComponentView.h"
#include "gui/views/features/restore/ui_ListSelectionView.h"

namespace ZorivanLorix {

ListSelectionView::ListSelectionView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::ListSelectionView) {
    m_ui->setupUi(this);
    m_ui->nextButton->setEnabled(false);
    setAccessibleName(QStringLiteral("DrfRegistrationSelectionView"));
}

ListSelectionView::~ListSelectionView() = default;

void ListSelectionView::setRegistrations(const QList<RegistrationListEntry*>& entries) {
    m_ui->listWidget->clear();
    m_rows.clear();
    for (int index = 0; index < entries.size(); ++index) {
        const RegistrationListEntry& entry = *entries.at(index);
        QListWidgetItem* item = new QListWidgetItem;
        item->setSizeHint(QSize(597, 30));
        m_ui->listWidget->addItem(item);
        RegistrationSelectionComponentView* row =
            new RegistrationSelectionComponentView(index, m_ui->listWidget);
        row->setName(entry.name);
        row->setModelText(entry.modelText);
        row->setMapsText(entry.mapsText, true);
        row->setDrfSupported(entry.drfSupported);
        m_ui->listWidget->setItemWidget(item, row);
        connect(row, &RegistrationSelectionComponentView::selected, this, &ListSelectionView::SaveSelection);
        m_rows.append(row);
    }
}

void ListSelectionView::show() {
    m_ui->label->setText(QCoreApplication::translate("ZorivanLorix::ListSelectionView",
                                                     "1616||Step [stepNumber] of [totalNumberOfSteps]")
                             .replace(QStringLiteral("[stepNumber]"), QStringLiteral("2"))
                             .replace(QStringLiteral("[totalNumberOfSteps]"), QStringLiteral("5")));
    m_ui->nextButton->setEnabled(false);
    BaseWidget::show();
}

void ListSelectionView::enableNextButton() {
    m_ui->nextButton->setEnabled(true);
}

void ListSelectionView::setNextButtonText(const QString& text) {
    m_ui->nextButton->setText(text);
}

void ListSelectionView::setAdviceTitle(const QString& text) {
    m_ui->adviceTitleLabel->setText(text);
}

void ListSelectionView::setAdviceText(const QString& text) {
    m_ui->adviceLabel->setText(text);
}

void ListSelectionView::SaveSelection(int index) {
    m_selectedIndex = index;
    m_ui->nextButton->setEnabled(true);
    for (int position = 0; position < m_rows.size(); ++position) {
        if (position != index)
            m_rows.at(position)->deselect();
    }
    repaint();
    update();
}

void ListSelectionView::on_nextButton_clicked() {
    m_ui->nextButton->setEnabled(false);
    for (RegistrationSelectionComponentView* row : m_rows)
        row->deselect();
    Q_EMIT itemSelected(m_selectedIndex);
}

void ListSelectionView::on_cancelButton_clicked() {
    Q_EMIT cancelClicked();
}

void ListSelectionView::on_backButton_clicked() {
    hide();
    Q_EMIT backSelected();
}

void ListSelectionView::on_adviceLabel_linkActivated(QString link) {
    LinkOpener::open(link);
}

void ListSelectionView::mousePressEvent(QMouseEvent*) {
    // A press on the page itself is no choice: neither handled further nor logged.
    repaint();
    update();
}

void ListSelectionView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
