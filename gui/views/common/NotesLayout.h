#pragma once
// The layout of the boxes that show a server's notes (release and install notes, in a read-only
// QTextEdit) and a web page's question (PageDialogView). A line of notes breaks between words, and
// inside a word only when the word does not fit on a line of its own, so a long web address wraps and
// copies whole. Qt's own layout of that wrap mode
// (QTextOption::WrapAtWordBoundaryOrAnywhere) measures, for every line it makes, the whole of the word
// it starts with: in a run without a blank that is the rest of the run, so one run costs time that grows
// with the square of its length (a megabyte without a blank held the window for 37 s). This layout makes
// the same lines without that: a line that starts in a long word is filled breaking anywhere first,
// which measures only what fits, so each word is measured whole at most once. Its time grows with the
// length of the text alone.
// A long text is laid out in the turns of the event loop that follow its setting, one pass over it in
// each: first from its start as far as the box shows it, then whole. A box lays its text out again when
// its scroll bar appears, and the whole text is then laid out only once, at the width it is shown at.
// It knows plain text only: blocks of lines, no frames, tables or pictures.

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextOption>
#include <QTimer>
#include <QVector>
#include <optional>

class QTextEdit;

namespace ZorivanLorix {

class NotesLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit NotesLayout(QTextDocument* document);
    // Lays the box's document out with a NotesLayout from now on.
    static void install(QTextEdit* box);
    // Whether all of the text is laid out (a long text is in the turns that follow its setting).
    bool isComplete() const { return m_complete; }

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What the lines depend on besides the text's own changes.
    struct Basis {
        qreal pageWidth;
        qreal margin;
        QFont font;
        QTextOption option;
        int characters;
        bool operator==(const Basis& other) const;
    };

    // Lays the text out from its start until it is `limit` high; the document's height counts the rest
    // as high as the lines so far make it.
    void layOut(qreal limit);
    // The next pass of a long text, in a turn of its own.
    void layOutTheRest();
    // Lays the block out at `top` until it is `room` high; returns its height, and in `whole` whether it
    // was laid out to its end.
    qreal layOutBlock(const QTextBlock& block, qreal top, qreal room, bool& whole);
    // The number of the block that holds the height `y` (the first for one above it).
    int blockAt(qreal y) const;

    QTimer m_rest;
    qreal m_restLimit = 0; // of the next pass
    bool m_complete = true;
    std::optional<Basis> m_basis; // of the lines as they stand
    QVector<qreal> m_tops;        // of each block, by its number
    qreal m_lineWidth = 0;
    qreal m_widest = 0;
    qreal m_height = 0;
};

} // namespace ZorivanLorix
