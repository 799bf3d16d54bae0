#include "gui/views/common/ExitView.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QLayout>
#include <QSizePolicy>

#include "ui_ExitView.h"
#include "ui_ExitViewRemoveDevice.h"

namespace ZorivanLorix {

ExitView::ExitView(QWidget* parent, Question question) : BaseWidget(parent), m_question(question) {
    // The page log names the question, not the class.
    leaveOutOfPageLog();
    buildForm();
}

ExitView::~ExitView() = default;

void ExitView::setQuestion(Question question) {
    if (question == m_question)
        return;
    m_question = question;
    buildForm();
}

void ExitView::buildForm() {
    // A form built before goes whole, with what only it sets on the view itself (the close question's
    // size policy, least size, font and context menu), so the other form stands as it was designed.
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    m_closeForm.reset();
    m_removeForm.reset();
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    setMinimumSize(0, 0);
    setFont(QFont());
    setContextMenuPolicy(Qt::DefaultContextMenu);

    if (m_question == Question::CloseAndRemoveDevice) {
        m_removeForm.reset(new Ui::ExitViewRemoveDevice);
        m_removeForm->setupUi(this);
        m_askOnExit = m_removeForm->askOnExitCheckBox;
        setAccessibleName(QStringLiteral("ZorivanLorix::ExitViewRemoveDevice"));
    } else {
        m_closeForm.reset(new Ui::ExitView);
        m_closeForm->setupUi(this);
        m_askOnExit = m_closeForm->askOnExitCheckBox;
        setAccessibleName(QStringLiteral("ZorivanLorix::ExitView"));
    }
    m_askOnExit->setAccessibleName(QStringLiteral("askOnExitCheckBox"));
}

void ExitView::applyTexts() {
    if (m_removeForm)
        m_removeForm->retranslateUi(this);
    else
        m_closeForm->retranslateUi(this);
}

void ExitView::on_okButton_clicked() {
    if (m_askOnExit->isChecked())
        Q_EMIT doNotAskOnExitChecked_signal();
    Q_EMIT exitButton_clicked();
    Q_EMIT hidden();
}

void ExitView::on_cancelButton_clicked() {
    Q_EMIT cancelButton_clicked();
    Q_EMIT hidden();
}

void ExitView::show() {
    Q_EMIT shown();
    m_askOnExit->setChecked(false);
    QWidget::show();
}

void ExitView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
}

} // namespace ZorivanLorix
