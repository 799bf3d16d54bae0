/*
 * Passes a choice among three buttons on as signals and lets the caller take the Cancel button
 * away or bring it back. The click slots emit and leave the view showing.
 */
#include "gui/views/features/csv/CsvIconChangeView.h"

#include <QEvent>

#include "gui/views/features/csv/ui_CsvIconChangeView.h"

namespace ZorivanLorix {

CsvIconChangeView::CsvIconChangeView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CsvIconChangeView) {
    m_ui->setupUi(this);
    setAccessibleName(QStringLiteral("CsvIconChangeConfirmationView"));
    m_ui->titleLabel->hide();
}

CsvIconChangeView::~CsvIconChangeView() = default;

void CsvIconChangeView::hideCancelButton() {
    // The spacer shrinks to nothing with the button, so it leaves no gap in the row. A layout does
    // not notice changeSize by itself, hence the invalidate below.
    m_ui->cancelSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_ui->cancelButton->hide();
    m_ui->buttonLayout->invalidate();
}

void CsvIconChangeView::showCancelButton() {
    // Gives the spacer a 40 x 20 hint again, free to grow sideways.
    m_ui->cancelSpacer->changeSize(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_ui->cancelButton->show();
    m_ui->buttonLayout->invalidate();
}

void CsvIconChangeView::on_newIconButton_clicked() {
    Q_EMIT newIconSelected();
}

void CsvIconChangeView::on_defaultIconButton_clicked() {
    Q_EMIT defaultIconSelected();
}

void CsvIconChangeView::on_cancelButton_clicked() {
    Q_EMIT cancelPressed();
}

void CsvIconChangeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
