/*
 * Shows the about box and reports its opening and closing through signals, while the site button
 * hands a fixed address to LinkOpener and leaves the box open.
 */
#include "gui/views/common/CopyrightView.h"

#include <QEvent>

#include "gui/core/Constants.h"
#include "gui/errors/LinkOpener.h"
#include "ui_CopyrightView.h"

namespace ZorivanLorix {

CopyrightView::CopyrightView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CopyrightView) {
    m_ui->setupUi(this);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

CopyrightView::~CopyrightView() = default;

// QWidget::show is not virtual: a call through a QWidget pointer, or setVisible(true), skips the
// shown signal. Directly connected receivers run before the box appears.
void CopyrightView::show() {
    Q_EMIT shown();
    QWidget::show();
}

void CopyrightView::on_returnButton_clicked() {
    // Hidden first: whoever hears the signal finds the box gone.
    hide();
    Q_EMIT returnClicked_signal();
}

void CopyrightView::on_siteButton_clicked() {
    LinkOpener::open(kMakerWebSite);
}

void CopyrightView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix
