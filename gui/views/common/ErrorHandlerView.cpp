#include "gui/views/common/ErrorHandlerView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <vector>

#include "gui/core/Characters.h"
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

// Where the text before `end` ends without the spaces it ends in, `from` at the most.
qsizetype withoutSpaces(const QString& text, qsizetype from, qsizetype end) {
    while (end > from && text.at(end - 1).isSpace())
        --end;
    return end;
}

// The places where the label may break a line of the text, in order, the text's end the last.
std::vector<qsizetype> linePlaces(const QString& text) {
    std::vector<qsizetype> places;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at > 0; at = lines.toNextBoundary())
        places.push_back(at);
    return places;
}

// A word as the user sees it: from one space to the next, whatever its script. Its places to break a
// line are places[first] to places[last]; places[last] is where the next word begins, `end` where its
// own characters end (before the spaces that follow them).
struct Word {
    qsizetype start;
    qsizetype end;
    size_t first;
    size_t last;
};

std::vector<Word> wordsOf(const QString& text, const std::vector<qsizetype>& places) {
    std::vector<Word> words;
    qsizetype start = 0;
    size_t first = 0;
    for (size_t last = 0; last < places.size(); ++last) {
        const qsizetype next = places[last];
        if (next < text.size() && !text.at(next - 1).isSpace())
            continue;
        words.push_back({start, withoutSpaces(text, start, next), first, last});
        start = next;
        first = last + 1;
    }
    return words;
}

// The line breaks that a text gets from here in a label of the given font and width, in order.
class LineBreaks {
public:
    LineBreaks(const QString& text, const std::vector<qsizetype>& places, const QFont& font, qreal width)
        : m_text(text), m_places(places), m_metrics(font), m_width(width) {}

    bool wider(qsizetype from, qsizetype to) const {
        return m_metrics.horizontalAdvance(m_text.mid(from, to - from)) > m_width;
    }

    // A word wider than the label begins a line and gets lines that fit, each up to a place of its own
    // where one is, else between two characters. Returns where its last line begins.
    qsizetype breakWord(const Word& word) {
        if (!beginsLine(m_text, word.start))
            breakAt(word.start);
        qsizetype line = word.start;
        qsizetype pieceStart = word.start;
        for (size_t place = word.first; place <= word.last; ++place) {
            const qsizetype pieceEnd = place == word.last ? word.end : m_places[place];
            if (wider(line, pieceEnd) && pieceStart > line) {
                breakAt(pieceStart);
                line = pieceStart;
            }
            line = breakBetweenCharacters(line, pieceEnd);
            pieceStart = pieceEnd;
        }
        return line;
    }

    // What follows the word in its paragraph begins a line of its own, unless all of it fits beside the
    // word's last line.
    void endWord(const Word& word, qsizetype lastLine) {
        const qsizetype next = m_places[word.last];
        if (next == m_text.size() || beginsLine(m_text, next))
            return;
        for (size_t place = word.last + 1; place < m_places.size(); ++place) {
            if (wider(lastLine, withoutSpaces(m_text, next, m_places[place]))) {
                breakAt(next);
                return;
            }
            if (beginsLine(m_text, m_places[place]))
                return;
        }
    }

    // The text with its breaks, each ending the value's isolates that are open there and beginning them
    // again after it.
    QString applied() const {
        QString wrapped;
        qsizetype copied = 0;
        for (const qsizetype position : m_breaks) {
            wrapped += QStringView(m_text).mid(copied, position - copied);
            wrapped += lineBreakAt(m_text, position);
            copied = position;
        }
        wrapped += QStringView(m_text).mid(copied);
        return wrapped;
    }

    bool empty() const { return m_breaks.empty(); }

private:
    void breakAt(qsizetype position) {
        if (m_breaks.empty() || m_breaks.back() < position)
            m_breaks.push_back(position);
    }

    // Breaks the line that begins at `line` between two characters, as often as what is left of it up
    // to `end` does not fit, each line holding at least one character. Returns where the last begins.
    qsizetype breakBetweenCharacters(qsizetype line, qsizetype end) {
        while (wider(line, end)) {
            const qsizetype fits =
                takeCharacters(m_text, line, end, [this, line](qsizetype begin, qsizetype to) {
                    return begin == line || !wider(line, to);
                });
            if (fits == end)
                break;
            breakAt(fits);
            line = fits;
        }
        return line;
    }

    const QString& m_text;
    const std::vector<qsizetype>& m_places;
    const QFontMetricsF m_metrics;
    const qreal m_width;
    std::vector<qsizetype> m_breaks;
};
} // namespace

void ErrorHandlerView::wrapLongWords(const QLabel& label, QString& text) {
    // Measured in the font the style sheet gives the label, which it has once polished.
    label.ensurePolished();
    const qreal width = label.width();
    if (width <= 0)
        return;
    // The label spreads every line of a paragraph but its last over its whole width: a line of words
    // between its spaces, a line without a space between its characters. A word (a path, a name shortened
    // in its middle, a value in any script) may hold places of its own where the label breaks a line (after
    // a slash, an ellipsis, between two ideographs or pictographs), so the label would lay a word wider than
    // itself over lines of its own choice, each spread over the width, after the line before it spread as
    // well. Such a word gets the breaks of its lines from here, each line so ended laid out as a paragraph's
    // last line, as wide as it is. A word that fits is the label's to place.
    const std::vector<qsizetype> places = linePlaces(text);
    LineBreaks breaks(text, places, label.font(), width);
    for (const Word& word : wordsOf(text, places)) {
        if (word.end > word.start && breaks.wider(word.start, word.end))
            breaks.endWord(word, breaks.breakWord(word));
    }
    if (!breaks.empty())
        text = breaks.applied();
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
