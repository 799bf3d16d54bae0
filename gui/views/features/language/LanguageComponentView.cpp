/*
 * Wraps a flag and a language name in one list row and turns a mouse press into a signal with that
 * name. The label itself stores the name: text() and the press both read it back from there.
 */
#include "gui/views/features/language/LanguageComponentView.h"

#include "gui/views/features/language/ui_LanguageComponentView.h"

namespace ZorivanLorix {

LanguageComponentView::LanguageComponentView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::LanguageComponentView) {
    m_ui->setupUi(this);
    // Without this the label would guess the format and could read a name as markup.
    m_ui->textLabel->setTextFormat(Qt::PlainText);
    // Beside the flag, whichever way the language's own name runs.
    m_ui->textLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
}

LanguageComponentView::~LanguageComponentView() = default;

void LanguageComponentView::setIcon(const QPixmap& flag) {
    m_ui->iconLabel->setPixmap(flag);
}

void LanguageComponentView::setText(const QString& name) {
    m_ui->textLabel->setText(name);
    setAccessibleName(name);
}

QString LanguageComponentView::text() const {
    return m_ui->textLabel->text();
}

bool LanguageComponentView::isSelectable() {
    return true;
}

void LanguageComponentView::mousePressEvent(QMouseEvent* event) {
    // Emitted before the base class sees the press, so a direct receiver may already have hidden
    // the list by then.
    Q_EMIT mousePressed(m_ui->textLabel->text());
    BaseWidget::mousePressEvent(event);
}

} // namespace ZorivanLorix
