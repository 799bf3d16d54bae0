/*
 * Carries one package's texts and tick on a row, and turns a change of the box into a signal that
 * names the row, so the receiver can look up the entry it belongs to. A tick set by code through
 * setChecked takes the same path as a click by the user. The description is kept apart from the
 * form and appears only while the pointer moves over the row.
 */
#include "gui/views/features/download/ProductGroupComponentView.h"

#include <QMouseEvent>
#include <QToolTip>

#include "gui/core/DownloadTexts.h"
#include "gui/views/features/download/ui_ProductGroupComponentView.h"

namespace ZorivanLorix {

ProductGroupComponentView::ProductGroupComponentView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::ProductGroupComponentView) {
    m_ui->setupUi(this);
    // Package names come from the server: never markup.
    m_ui->nameLabel->setTextFormat(Qt::PlainText);
    connect(m_ui->checkLabel, &QCheckBox::stateChanged, this, &ProductGroupComponentView::checkBoxStateChangeSlot);
}

ProductGroupComponentView::~ProductGroupComponentView() {
    // The box would report its own destruction to a page that is clearing its rows.
    m_ui->checkLabel->disconnect(this);
}

void ProductGroupComponentView::setName(const QString& name) {
    m_ui->nameLabel->setText(name);
    setAccessibleName(name);
    m_ui->checkLabel->setAccessibleName(name);
}

QString ProductGroupComponentView::name() const {
    return m_ui->nameLabel->text();
}

void ProductGroupComponentView::setSize(const QString& size) {
    m_ui->sizeLabel->setText(size);
}

// Setting the state the box already has emits nothing, which lets the page call this again for
// rows that already match.
void ProductGroupComponentView::setChecked(bool checked) {
    m_ui->checkLabel->setChecked(checked);
}

bool ProductGroupComponentView::isChecked() const {
    return m_ui->checkLabel->isChecked();
}

void ProductGroupComponentView::setDescription(const QString& description) {
    if (description.isEmpty())
        return;
    QString text = description;
    text.remove(QStringLiteral("[BR]"));
    wrapText(text, 80);
    m_tooltip = text;
}

void ProductGroupComponentView::checkBoxStateChangeSlot(int state) {
    // The state is a Qt::CheckState value: 0 for unticked, 2 for ticked.
    Q_EMIT checkBoxStateChangeSignal(this, state);
}

void ProductGroupComponentView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tooltip.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), plainToolTipText(m_tooltip), this);
    BaseWidget::mouseMoveEvent(event);
}

} // namespace ZorivanLorix
