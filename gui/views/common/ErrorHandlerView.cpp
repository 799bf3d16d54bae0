#include "gui/views/common/ErrorHandlerView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <vector>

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

namespace {
// Whether a line begins at `position` without a break of ours: the text begins there or a line ends before.
bool beginsLine(const QString& text, qsizetype position) {
    if (position == 0)
        return true;
    const QChar before = text.at(position - 1);
    return before.direction() == QChar::DirB || before == QChar::LineSeparator;
}

// Whether the character beginning at `position` is a word of its own: an ideograph, a kana, a hangul
// syllable, a pictograph or a flag, which the label may part from its neighbours (and lays out in lines
// that it fills to their end).
bool wordOfItsOwn(const QString& text, qsizetype position) {
    char32_t c = text.at(position).unicode();
    if (text.at(position).isHighSurrogate() && position + 1 < text.size() &&
        text.at(position + 1).isLowSurrogate())
        c = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
        return true;
    default:
        return QChar::category(c) == QChar::Symbol_Other;
    }
}
} // namespace

void ErrorHandlerView::wrapLongWords(const QLabel& label, QString& text) {
    // Measured in the font the style sheet gives the label, which it has once polished.
    label.ensurePolished();
    const QFontMetricsF metrics(label.font());
    const qreal width = label.width();
    if (width <= 0)
        return;
    const auto wider = [&](qsizetype from, qsizetype to) {
        return metrics.horizontalAdvance(text.mid(from, to - from)) > width;
    };
    // The label spreads every line of a paragraph but its last over its whole width: a line of words
    // between its spaces, a line without a space between its characters. A word as the user sees it
    // (from one space to the next; an ideograph or a pictograph is one by itself) may hold places of its
    // own where the label breaks a line (after a slash, an ellipsis), so the label would lay a word wider
    // than itself over several lines of its own choice, each spread letter by letter, after the line
    // before it spread over the width. Such a word gets the breaks of its lines from here: it begins a line
    // of its own, each of its lines holds what fits of it (up to a place of its own where one is, else
    // between two characters as the user counts them, never inside one), and its last line ends before what
    // follows unless all the rest of the paragraph fits beside it. Each line so ended ends as a paragraph's
    // last line does, as wide as it is. A word that fits is the label's to place.
    std::vector<qsizetype> places; // where the label may break a line, the text's end the last
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at > 0; at = lines.toNextBoundary())
        places.push_back(at);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    const auto wordEndsAt = [&](qsizetype position) {
        if (position == text.size() || text.at(position - 1).isSpace() || wordOfItsOwn(text, position))
            return true;
        characters.setPosition(position);
        return wordOfItsOwn(text, characters.toPreviousBoundary());
    };
    std::vector<qsizetype> breaks;
    const auto breakAt = [&](qsizetype position) {
        if (breaks.empty() || breaks.back() < position)
            breaks.push_back(position);
    };
    const auto withoutSpaces = [&](qsizetype from, qsizetype end) {
        while (end > from && text.at(end - 1).isSpace())
            --end;
        return end;
    };
    qsizetype wordStart = 0;
    size_t first = 0; // the word's first place
    for (size_t last = 0; last < places.size(); ++last) {
        const qsizetype next = places[last];
        if (!wordEndsAt(next))
            continue;
        const qsizetype start = wordStart;
        const size_t from = first;
        wordStart = next;
        first = last + 1;
        const qsizetype wordEnd = withoutSpaces(start, next);
        if (wordEnd == start || !wider(start, wordEnd))
            continue;
        if (!beginsLine(text, start))
            breakAt(start);
        qsizetype line = start;
        qsizetype pieceStart = start;
        for (size_t place = from; place <= last; ++place) {
            const qsizetype pieceEnd = place == last ? wordEnd : places[place];
            if (wider(line, pieceEnd) && pieceStart > line) {
                breakAt(pieceStart);
                line = pieceStart;
            }
            if (wider(line, pieceEnd)) {
                qsizetype fits = line;
                characters.setPosition(line);
                for (qsizetype at = characters.toNextBoundary(); at > 0 && at <= pieceEnd;
                     at = characters.toNextBoundary()) {
                    if (fits > line && wider(line, at)) {
                        breakAt(fits);
                        line = fits;
                    }
                    fits = at;
                }
            }
            pieceStart = pieceEnd;
        }
        // What follows in the paragraph, place by place, as long as it fits beside the word's last line.
        for (size_t place = last + 1; next < text.size() && !beginsLine(text, next) && place < places.size();
             ++place) {
            if (wider(line, withoutSpaces(next, places[place]))) {
                breakAt(next);
                break;
            }
            if (beginsLine(text, places[place]))
                break;
        }
    }
    if (breaks.empty())
        return;
    QString wrapped;
    qsizetype copied = 0;
    for (const qsizetype position : breaks) {
        wrapped += QStringView(text).mid(copied, position - copied);
        wrapped += lineBreakAt(text, position);
        copied = position;
    }
    wrapped += QStringView(text).mid(copied);
    text = wrapped;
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
