#include "gui/views/common/WaitView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMovie>

#include "gui/core/ProgramEnvironment.h"
#include "ui_WaitView.h"

namespace ZorivanLorix {

WaitView::WaitView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::WaitView) {
    m_ui->setupUi(this);
    // The caller's line may name files and devices: never read it as markup.
    m_ui->aditionalInfoLabel->setTextFormat(Qt::PlainText);
    // Found from the program's folder, as the designed path relative to it.
    m_animation.reset(
        new QMovie(programFolder() + QStringLiteral("/../share/Lorix/pixmaps/grfx/zorivane_animation.gif"),
                   QByteArray()));
    m_ui->iconLabel->setMovie(m_animation.get());
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

WaitView::~WaitView() {
    m_ui->iconLabel->setMovie(nullptr);
}

void WaitView::setAdditionalInfo(const QString& text) {
    m_ui->aditionalInfoLabel->setText(text);
}

void WaitView::setClosing(bool closing) {
    m_closing = closing;
    showFirstLine();
}

void WaitView::showFirstLine() {
    // Otherwise the form's own first line, as its retranslation sets it.
    if (m_closing)
        m_ui->label->setText(
            QCoreApplication::translate("ZorivanLorix::WaitView", "1911||Closing when this step ends..."));
    else
        m_ui->label->setText(QCoreApplication::translate("WaitView", "1378||Please wait"));
}

void WaitView::setMovie(const QString& fileName) {
    m_movieFileName = fileName;
    if (fileName.isEmpty())
        return;
    m_animation->stop();
    m_animation->setFileName(fileName);
}

void WaitView::show() {
    m_animation->start();
    QWidget::show();
    Q_EMIT shown();
}

void WaitView::hide() {
    QWidget::hide();
    m_animation->stop();
    Q_EMIT hidden();
}

void WaitView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        showFirstLine();
    }
}

} // namespace ZorivanLorix
