#include "gui/views/common/NotesLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <climits>

namespace ZorivanLorix {

namespace {
// Where a line of the text may end (Unicode's line breaking, as Qt's layout finds them), in order.
class LineBreaks {
public:
    explicit LineBreaks(const QString& text) : m_length(int(text.size())) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            m_at.append(int(at));
    }
    // The length of the text (a block's layout does not hold its text).
    int textLength() const { return m_length; }
    bool at(int position) const { return std::binary_search(m_at.begin(), m_at.end(), position); }
    // Whether one lies after `from` and before `to`.
    bool within(int from, int to) const {
        const auto next = std::upper_bound(m_at.begin(), m_at.end(), from);
        return next != m_at.end() && *next < to;
    }

private:
    int m_length;
    QVector<int> m_at;
};

QTextOption withWrap(QTextOption option, QTextOption::WrapMode mode) {
    option.setWrapMode(mode);
    return option;
}

// Fills the line as the mode that breaks by words, or anywhere in a word that does not fit a line, would:
// filled breaking anywhere, the line is that mode's line unless it ends inside a word that an earlier
// place to break could have left whole for the next line. Only then is it laid out by words, which
// measures the words up to the end of that one; the next line starts with that word, so each word is
// measured so at most once.
void fillLine(QTextLayout& layout, QTextLine& line, qreal width, const LineBreaks& breaks,
              const QTextOption& anywhere, const QTextOption& byWords) {
    layout.setTextOption(anywhere);
    line.setLineWidth(width);
    const int from = line.textStart();
    const int end = from + line.textLength();
    if (end >= breaks.textLength() || breaks.at(end) || !breaks.within(from, end))
        return;
    layout.setTextOption(byWords);
    line.setLineWidth(width);
}
} // namespace

NotesLayout::NotesLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

void NotesLayout::install(QTextEdit* box) {
    QTextDocument* document = box->document();
    document->setDocumentLayout(new NotesLayout(document));
}

void NotesLayout::documentChanged(int, int, int) {
    QTextDocument* document = this->document();
    const qreal margin = document->documentMargin();
    const qreal page = document->pageSize().width();
    const QTextOption::WrapMode mode = document->defaultTextOption().wrapMode();
    const bool wraps = page > 0 && mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
    m_lineWidth = wraps ? std::max<qreal>(page - 2 * margin, 1) : -1;
    m_widest = 0;
    m_tops.clear();
    qreal top = margin;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        m_tops.append(top);
        top += layOutBlock(block, top);
    }
    m_height = top + margin;
    Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update();
}

qreal NotesLayout::layOutBlock(const QTextBlock& block, qreal top) {
    QTextLayout* layout = block.layout();
    const QTextOption option = document()->defaultTextOption();
    const QTextOption anywhere = withWrap(option, QTextOption::WrapAnywhere);
    const QTextOption byWords = withWrap(option, QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool wraps = m_lineWidth > 0;
    const LineBreaks breaks(wraps ? block.text() : QString());
    const qreal margin = document()->documentMargin();
    layout->setTextOption(wraps ? anywhere : withWrap(option, QTextOption::NoWrap));
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        if (wraps)
            fillLine(*layout, line, m_lineWidth, breaks, anywhere, byWords);
        else
            line.setLineWidth(qreal(INT_MAX) / 256);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        m_widest = std::max(m_widest, line.naturalTextWidth());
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
