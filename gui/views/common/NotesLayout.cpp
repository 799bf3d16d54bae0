#include "gui/views/common/NotesLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <limits>

namespace ZorivanLorix {

namespace {
// How far down the text is laid out at once: more than the boxes show (at most 320 pixels), so a
// text laid out only so far needs the box's scroll bar whatever the rest holds, and the box does not
// change its width again once the rest is laid out.
constexpr qreal kFirstHeight = 1024;
constexpr qreal kWhole = std::numeric_limits<qreal>::max();
// A text of up to so many characters (notes as they are) is laid out whole at once: it costs a few
// milliseconds.
constexpr int kLaidOutAtOnce = 8192;
// A word of at most this many characters is measured whole wherever it stands: a line never holds more
// than a few hundred characters, and measuring so many more for a line costs nothing to see.
constexpr int kShortWord = 256;

// Where a line of the text may end (Unicode's line breaking, as Qt's layout finds them), in order.
class LineBreaks {
public:
    explicit LineBreaks(const QString& text) : m_length(int(text.size())) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            m_at.append(int(at));
    }
    // The first place after `from`, or the text's end.
    int after(int from) const {
        const auto next = std::upper_bound(m_at.begin(), m_at.end(), from);
        return next == m_at.end() ? m_length : *next;
    }

private:
    int m_length;
    QVector<int> m_at;
};

QTextOption withWrap(QTextOption option, QTextOption::WrapMode mode) {
    option.setWrapMode(mode);
    return option;
}

// Fills the line as the mode that breaks between words, or anywhere in a word that does not fit on a
// line of its own, does. That mode measures the words up to the end of the one that ends the line; a line
// that starts in a long word would measure all the rest of it. So such a line is first filled breaking
// anywhere, which measures only what fits: when the word does not fit, that is the mode's own line, and
// only when the word ends on the line is the line laid out by words. A long word is then measured whole
// only once, as the word that ends the line before it.
void fillLine(QTextLayout& layout, QTextLine& line, qreal width, const LineBreaks& breaks,
              const QTextOption& anywhere, const QTextOption& byWords) {
    const int wordEnd = breaks.after(line.textStart());
    if (wordEnd - line.textStart() > kShortWord) {
        layout.setTextOption(anywhere);
        line.setLineWidth(width);
        if (line.textStart() + line.textLength() <= wordEnd)
            return;
    }
    layout.setTextOption(byWords);
    line.setLineWidth(width);
}
} // namespace

NotesLayout::NotesLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
    m_rest.setSingleShot(true);
    m_rest.setInterval(0);
    connect(&m_rest, &QTimer::timeout, this, &NotesLayout::layOutTheRest);
}

void NotesLayout::install(QTextEdit* box) {
    QTextDocument* document = box->document();
    document->setDocumentLayout(new NotesLayout(document));
}

bool NotesLayout::Basis::operator==(const Basis& other) const {
    return pageWidth == other.pageWidth && margin == other.margin && font == other.font &&
           option.wrapMode() == other.option.wrapMode() && option.alignment() == other.option.alignment() &&
           option.flags() == other.option.flags() && characters == other.characters;
}

void NotesLayout::documentChanged(int, int charsRemoved, int charsAdded) {
    QTextDocument* document = this->document();
    const Basis basis{document->pageSize().width(), document->documentMargin(), document->defaultFont(),
                      document->defaultTextOption(), document->characterCount()};
    // The box sets its page's width again as its scroll bars settle: with the text and all it is laid out
    // by as they were, the lines are too.
    const bool sameText = charsRemoved == 0 && charsAdded == basis.characters && m_basis;
    if (sameText && *m_basis == basis)
        return;
    // The text is the same but, say, the width changed (the box's scroll bar appeared) while the rest
    // waits for its turn: the lines laid out so far stand until then, and the text is laid out whole as
    // it is shown.
    const bool waiting = sameText && !m_complete;
    m_basis = basis;
    const QTextOption::WrapMode mode = basis.option.wrapMode();
    const bool wraps = basis.pageWidth > 0 && mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
    m_lineWidth = wraps ? std::max<qreal>(basis.pageWidth - 2 * basis.margin, 1) : -1;
    if (!waiting && basis.characters <= kLaidOutAtOnce) {
        layOut(kWhole);
        return;
    }
    if (!waiting) {
        // A long text is laid out in the turns that follow: first as far as the box shows it, then
        // whole, each turn in one pass over it.
        m_tops.clear();
        m_height = 0;
        m_complete = false;
        m_restLimit = kFirstHeight;
        Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update();
    }
    m_rest.start();
}

void NotesLayout::layOutTheRest() {
    const qreal limit = m_restLimit;
    m_restLimit = kWhole;
    layOut(limit);
    if (!m_complete)
        m_rest.start();
}

void NotesLayout::layOut(qreal limit) {
    QTextDocument* document = this->document();
    const qreal margin = document->documentMargin();
    m_widest = 0;
    m_tops.clear();
    m_complete = true;
    qreal top = margin;
    int laidOut = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        m_tops.append(top);
        bool whole = true;
        top += layOutBlock(block, top, limit - top, whole);
        laidOut = block.position() + block.length();
        if (!whole) {
            // Stopped after a line of it.
            const QTextLine last = block.layout()->lineAt(block.layout()->lineCount() - 1);
            laidOut = block.position() + last.textStart() + last.textLength();
        }
        if (!whole || (top > limit && block.next().isValid())) {
            m_complete = false;
            break;
        }
    }
    // Until the rest is laid out, it counts as high as the lines so far make it.
    const int rest = document->characterCount() - laidOut;
    const qreal estimate = m_complete || laidOut <= 0 ? 0 : (top - margin) * rest / laidOut;
    m_height = top + margin + estimate;
    Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update();
}

qreal NotesLayout::layOutBlock(const QTextBlock& block, qreal top, qreal room, bool& whole) {
    QTextLayout* layout = block.layout();
    const QTextOption option = document()->defaultTextOption();
    const QTextOption anywhere = withWrap(option, QTextOption::WrapAnywhere);
    const QTextOption byWords = withWrap(option, QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool wraps = m_lineWidth > 0;
    const LineBreaks breaks(wraps ? block.text() : QString());
    const int length = block.length() - 1; // without the block's separator
    const qreal margin = document()->documentMargin();
    layout->setTextOption(wraps ? anywhere : withWrap(option, QTextOption::NoWrap));
    layout->beginLayout();
    qreal height = 0;
    whole = true;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        if (wraps)
            fillLine(*layout, line, m_lineWidth, breaks, anywhere, byWords);
        else
            line.setLineWidth(qreal(INT_MAX) / 256);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        m_widest = std::max(m_widest, line.naturalTextWidth());
        if (height > room && line.textStart() + line.textLength() < length) {
            whole = false;
            break;
        }
    }
    layout->endLayout();
    // The option as the box asked for it, for whatever reads it after the layout.
    layout->setTextOption(option);
    layout->setPosition(QPointF(0, top));
    QTextBlock(block).setLineCount(layout->lineCount());
    return height;
}

int NotesLayout::blockAt(qreal y) const {
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return std::max(0, int(after - m_tops.begin()) - 1);
}

void NotesLayout::draw(QPainter* painter, const PaintContext& context) {
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    const QRectF& clip = context.clip;
    QTextBlock block = document()->findBlockByNumber(clip.isValid() ? blockAt(clip.top()) : 0);
    for (; block.isValid() && block.blockNumber() < m_tops.size(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (clip.isValid() && layout->position().y() > clip.bottom())
            break;
        const int start = block.position();
        const int end = start + block.length();
        QVector<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            const int from = std::max(selection.cursor.selectionStart(), start);
            const int to = std::min(selection.cursor.selectionEnd(), end);
            if (from < to)
                selections.append({from - start, to - from, selection.format});
        }
        layout->draw(painter, QPointF(), selections, clip);
        if (context.cursorPosition >= start && context.cursorPosition < end)
            layout->drawCursor(painter, QPointF(), context.cursorPosition - start);
    }
    painter->restore();
}

int NotesLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    const QTextBlock block = document()->findBlockByNumber(blockAt(point.y()));
    if (!block.isValid() || block.blockNumber() >= m_tops.size())
        return -1;
    const QTextLayout* layout = block.layout();
    const QPointF at = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (at.y() >= line.y() + line.height() && i + 1 < layout->lineCount())
            continue;
        if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(at))
            return -1;
        return block.position() + line.xToCursor(at.x());
    }
    return accuracy == Qt::ExactHit ? -1 : block.position();
}

int NotesLayout::pageCount() const {
    return 1;
}

QSizeF NotesLayout::documentSize() const {
    const qreal margin = document()->documentMargin();
    return QSizeF(m_lineWidth > 0 ? m_lineWidth + 2 * margin : m_widest + 2 * margin, m_height);
}

QRectF NotesLayout::frameBoundingRect(QTextFrame*) const {
    return QRectF(QPointF(), documentSize());
}

QRectF NotesLayout::blockBoundingRect(const QTextBlock& block) const {
    const int number = block.blockNumber();
    if (number < 0 || number >= m_tops.size())
        return QRectF();
    const qreal bottom =
        number + 1 < m_tops.size() ? m_tops.at(number + 1) : m_height - document()->documentMargin();
    return QRectF(0, m_tops.at(number), documentSize().width(), bottom - m_tops.at(number));
}

} // namespace ZorivanLorix
