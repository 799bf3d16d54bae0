/*
 * Takes its message from the form, so the code only sets the accessible name, hides the panel on
 * Return and renews the texts after a language change.
 */
#include "gui/views/features/download/ContentNotFitInfoView.h"

#include <QEvent>

#include "gui/views/features/download/ui_ContentNotFitInfoView.h"

namespace ZorivanLorix {

ContentNotFitInfoView::ContentNotFitInfoView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::ContentNotFitInfoView) {
    m_ui->setupUi(this);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

ContentNotFitInfoView::~ContentNotFitInfoView() = default;

void ContentNotFitInfoView::on_returnButton_clicked() {
    // Hidden and not deleted, so the same panel can be shown again.
    hide();
}

void ContentNotFitInfoView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
