#pragma once
// The layout of the boxes that show a server's notes (release and install notes, in a read-only
// QTextEdit). A line of notes breaks between words, and inside a word only when the word does not fit on
// a line of its own, so a long web address wraps and copies whole. Qt's own layout of that wrap mode
// (QTextOption::WrapAtWordBoundaryOrAnywhere) measures, for every line it makes, the whole of the word
// that ends the line: in a run without a blank that is the rest of the run, so one run costs time that
// grows with the square of its length (a megabyte without a blank held the window for 37 s). This layout
// makes the same lines without that search: each line is first filled breaking anywhere, which measures
// only what fits, and only a line that then ends inside a word after an earlier place to break is laid
// out again by words, which measures that word once. Its time grows with the length of the text alone.
// It knows plain text only: blocks of lines, no frames, tables or pictures.

#include <QAbstractTextDocumentLayout>
#include <QVector>

class QTextEdit;

namespace ZorivanLorix {

class NotesLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit NotesLayout(QTextDocument* document);
    // Lays the box's document out with a NotesLayout from now on.
    static void install(QTextEdit* box);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays the block out at `top`; returns its height.
    qreal layOutBlock(const QTextBlock& block, qreal top);
    // The number of the block that holds the height `y` (the first for one above it).
    int blockAt(qreal y) const;

    QVector<qreal> m_tops; // of each block, by its number
    qreal m_lineWidth = 0;
    qreal m_widest = 0;
    qreal m_height = 0;
};

} // namespace ZorivanLorix
