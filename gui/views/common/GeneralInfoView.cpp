/*
 * Holds an icon and a text in a form and passes them straight to its labels, which are the only
 * store: text() reads the label back.
 */
#include "gui/views/common/GeneralInfoView.h"

#include <QEvent>

#include "ui_GeneralInfoView.h"

namespace ZorivanLorix {

GeneralInfoView::GeneralInfoView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::GeneralInfoView) {
    m_ui->setupUi(this);
    // Qt then does not fill the background before painting, so the parent's shows through.
    setAutoFillBackground(false);
    leaveOutOfPageLog();
}

GeneralInfoView::~GeneralInfoView() = default;

void GeneralInfoView::setIcon(QPixmap pixmap) {
    m_ui->iconLabel->setPixmap(pixmap);
}

void GeneralInfoView::setText(QString text) {
    m_ui->label->setText(text);
}

QString GeneralInfoView::text() const {
    return m_ui->label->text();
}

void GeneralInfoView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix
