/*
 * Builds the page that ends a contacts import and drives it from an object outside the widget
 * tree. The view hangs under the parent widget, which may delete it first, so the controlling
 * object reaches it through a guarded pointer and its setters do nothing once the view is gone. A
 * click on the button hides the view and then signals the listener.
 */
#include "gui/contacts/SyncResultPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "gui/views/common/StyledWidgets.h"

namespace ZorivanLorix {

SyncResultPageView::SyncResultPageView(QWidget* parent) : BaseWidget(parent) {
    setObjectName(QStringLiteral("SyncResultPage"));
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    setFixedSize(724, 587);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    WorkareaBgOutlineWidget* holder = new WorkareaBgOutlineWidget(this);
    holder->setGeometry(0, 0, 724, 587);
    text = new QLabel(holder);
    text->setObjectName(QStringLiteral("textLabel"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(56, 25, 614, 200);
    text->setStyleSheet(QStringLiteral("font-family: Arial; font-size: 12px; color: #000000;"));
    MainButton* done = new MainButton(holder);
    done->setObjectName(QStringLiteral("pushButton"));
    done->setGeometry(526, 240, 150, 23);
    done->setCursor(Qt::PointingHandCursor);
    done->setFocusPolicy(Qt::NoFocus);
    button = done;
    // Hidden explicitly, so that showing the parent does not bring the page up with it.
    hide();
}

SyncResultPage::SyncResultPage(QWidget* parent) : m_view(new SyncResultPageView(parent)) {
    connect(m_view->button, &QPushButton::clicked, this, [this] {
        if (m_view)
            m_view->hide();
        // Sent after the hiding, so a listener finds the page already closed.
        Q_EMIT returnButton_clicked();
    });
}

SyncResultPage::~SyncResultPage() {
    // Null when the parent has already deleted the view; deleting null does nothing.
    delete m_view.data();
}

void SyncResultPage::setText(QString text) {
    if (m_view)
        m_view->text->setText(text);
}

void SyncResultPage::setButtonText(QString text) {
    if (m_view)
        m_view->button->setText(text);
}

void SyncResultPage::ShowView() {
    if (!m_view)
        return;
    // Puts the page above sibling widgets that would otherwise cover it.
    m_view->raise();
    m_view->show();
}

QString SyncResultPage::text() const {
    return m_view ? m_view->text->text() : QString();
}

} // namespace ZorivanLorix
