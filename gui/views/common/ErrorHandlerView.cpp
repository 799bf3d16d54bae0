#include "gui/views/common/ErrorHandlerView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include "gui/core/IsolatedText.h"
#include "gui/errors/LinkOpener.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/ui_ErrorHandlerView.h"

namespace ZorivanLorix {

ErrorHandlerView::ErrorHandlerView(QWidget* parent) : AbstractView(parent), m_ui(new Ui::ErrorHandlerView) {
    m_ui->setupUi(this);
    m_buttons = {{ViewResultOk, m_ui->ok},        {ViewResultCancel, m_ui->cancel},
                 {ViewResultRetry, m_ui->retry},  {ViewResultNext, m_ui->next},
                 {ViewResultBack, m_ui->back},    {ViewResultQuit, m_ui->quit},
                 {ViewResultReport, m_ui->report}};
    m_icons = {{ErrorKindNotice, m_ui->infoIcon},
               {ErrorKindWarning, m_ui->warningIcon},
               {ErrorKindError, m_ui->errorIcon}};
    // Values from servers, devices and the back end reach these texts: never read them as markup.
    for (QLabel* label :
         std::initializer_list<QLabel*>{m_ui->headline, m_ui->description, m_ui->solution, m_ui->linkText})
        label->setTextFormat(Qt::PlainText);
    // The link label shows the catalogue's anchor; a click goes to the one link opener.
    m_ui->link->setTextFormat(Qt::RichText);
    m_ui->link->setOpenExternalLinks(false);
    m_ui->link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_ui->link, &QLabel::linkActivated, this, [](const QString& link) { LinkOpener::open(link); });
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    // The long-word rule measures the labels before the dialog is first shown: lay them out now.
    m_ui->informationHolder->layout()->activate();
}

ErrorHandlerView::~ErrorHandlerView() {
    abort();
}

void ErrorHandlerView::setModel(boost::shared_ptr<Model> model) {
    m_model = boost::static_pointer_cast<ErrorModel>(model);
    fillFromModel();
}

void ErrorHandlerView::fillFromModel() {
    if (!m_model)
        return;
    wrapLongWords(*m_ui->headline, m_model->header);
    wrapLongWords(*m_ui->description, m_model->description);
    wrapLongWords(*m_ui->solution, m_model->solution);
    m_ui->headline->setText(m_model->header);
    m_ui->description->setText(m_model->description);
    if (m_model->linkText.isEmpty() || m_model->link.isEmpty()) {
        m_ui->linkText->setText(QString());
        m_ui->link->setText(QString());
    } else {
        m_ui->linkText->setText(m_model->linkText);
        m_ui->link->setText(m_model->link);
    }
    m_ui->solution->setText(m_model->solution);
    hideAllButtons();
    for (const ErrorButton& button : m_model->buttons) {
        const auto found = m_buttons.find(button.result);
        if (found == m_buttons.end())
            continue; // the catalogue has no such button
        found->second->setText(button.caption);
        found->second->show();
    }
    for (const auto& icon : m_icons)
        icon.second->hide();
    const auto icon = m_icons.find(m_model->kind);
    if (icon != m_icons.end())
        icon->second->show();
}

void ErrorHandlerView::hideAllButtons() {
    for (QPushButton* button : std::initializer_list<QPushButton*>{
             m_ui->ok, m_ui->back, m_ui->cancel, m_ui->next, m_ui->retry, m_ui->quit, m_ui->report})
        button->hide();
}

void ErrorHandlerView::wrapLongWords(const QLabel& label, QString& text) {
    // Measured in the font the style sheet gives the label, which it has once polished.
    label.ensurePolished();
    const QFontMetricsF metrics(label.font());
    const qreal width = label.width();
    if (width <= 0)
        return;
    // The label breaks a line only where the text allows it (after a space, between ideographs, at a line
    // break); a stretch between two such places that is wider than the label gets breaks of its own,
    // between two characters as the user counts them, never inside one. Each piece is measured whole, as
    // the label lays it out, from its start to the end of the character at hand. Such a stretch begins a
    // line of its own too, after a break: the line before it then ends as a paragraph's last line does,
    // as wide as its words, where the label would spread the few characters it holds over its whole width.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    QString wrapped;
    qsizetype copied = 0;
    qsizetype piece = 0;
    bool pieceBroken = false;
    const auto breakAt = [&](qsizetype position) {
        wrapped += QStringView(text).mid(copied, position - copied);
        wrapped += lineBreakAt(text, position);
        copied = position;
    };
    for (qsizetype at = 0; at >= 0 && at < text.size();) {
        const qsizetype next = characters.toNextBoundary();
        const qsizetype end = next < 0 ? text.size() : next;
        lines.setPosition(at);
        if (lines.isAtBoundary()) {
            piece = at;
            pieceBroken = false;
        }
        if (piece < at && metrics.horizontalAdvance(text.mid(piece, end - piece)) > width) {
            if (!pieceBroken && piece > copied && text.at(piece - 1).direction() != QChar::DirB)
                breakAt(piece);
            breakAt(at);
            piece = at;
            pieceBroken = true;
        }
        at = end;
    }
    if (copied > 0) {
        wrapped += QStringView(text).mid(copied);
        text = wrapped;
    }
}

void ErrorHandlerView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    AbstractView::changeEvent(event);
}

void ErrorHandlerView::showView() {
    raise();
    show();
}

void ErrorHandlerView::on_ok_clicked() {
    finish(ViewResultOk);
}
void ErrorHandlerView::on_next_clicked() {
    finish(ViewResultNext);
}
void ErrorHandlerView::on_retry_clicked() {
    finish(ViewResultRetry);
}
void ErrorHandlerView::on_quit_clicked() {
    finish(ViewResultQuit);
}
void ErrorHandlerView::on_cancel_clicked() {
    finish(ViewResultCancel);
}
void ErrorHandlerView::on_back_clicked() {
    finish(ViewResultBack);
}
void ErrorHandlerView::on_report_clicked() {
    finish(ViewResultReport);
}

} // namespace ZorivanLorix
