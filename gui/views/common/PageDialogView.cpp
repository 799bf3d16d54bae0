#include "gui/views/common/PageDialogView.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/common/NotesLayout.h"

namespace ZorivanLorix {

namespace {
const char* const kPageDialogContext = "ZorivanLorix::PageDialogView";
// The text's box: as wide as a browser's dialog, as high as its text up to about twenty lines, and
// scrolled beyond, so that no page's text makes the dialog larger than the window. Its lines break as a
// server's notes do (NotesLayout).
const int kPageDialogTextWidth = 420;
const int kPageDialogTextMostHeight = 320;

QString pageDialogText(const char* key) {
    return QCoreApplication::translate(kPageDialogContext, key);
}
} // namespace

PageDialogView::PageDialogView(QWidget* parent)
    : QDialog(parent), m_text(new QTextEdit(this)), m_input(new QLineEdit(this)), m_stop(new QCheckBox(this)),
      m_buttons(new QDialogButtonBox(this)) {
    setObjectName(QStringLiteral("PageDialogView"));
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);

    m_text->setObjectName(QStringLiteral("pageDialogText"));
    m_text->setReadOnly(true);
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFixedWidth(kPageDialogTextWidth);
    m_text->viewport()->setAutoFillBackground(false);
    NotesLayout::install(m_text);
    // A long text is laid out in the turns after it is set: the box grows with it.
    connect(m_text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &PageDialogView::fitText);

    m_input->setObjectName(QStringLiteral("pageDialogInput"));
    m_stop->setObjectName(QStringLiteral("pageDialogStop"));
    m_stop->setText(pageDialogText(QT_TRANSLATE_NOOP(
        "ZorivanLorix::PageDialogView", "1908||Prevent this page from creating additional dialogs")));
    m_buttons->setObjectName(QStringLiteral("pageDialogButtons"));
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->button(QDialogButtonBox::Ok)
        ->setText(pageDialogText(QT_TRANSLATE_NOOP("ZorivanLorix::PageDialogView", "1565||OK")));
    m_buttons->button(QDialogButtonBox::Cancel)
        ->setText(pageDialogText(QT_TRANSLATE_NOOP("ZorivanLorix::PageDialogView", "1019||Cancel")));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_text);
    layout->addWidget(m_input);
    layout->addWidget(m_stop);
    layout->addWidget(m_buttons);
}

PageDialogView::~PageDialogView() = default;

PageDialogView::Answer PageDialogView::ask(Kind kind, const QString& title, const QString& text,
                                           const QString& defaultText, bool offerStop) {
    setWindowTitle(title);
    m_text->setPlainText(text);
    m_input->setVisible(kind == Kind::Prompt);
    m_input->setText(defaultText);
    m_input->selectAll();
    m_stop->setChecked(false);
    m_stop->setVisible(offerStop);
    m_buttons->button(QDialogButtonBox::Cancel)->setVisible(kind != Kind::Alert);
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    if (kind == Kind::Prompt)
        m_input->setFocus();
    else
        ok->setFocus();
    // The document wraps at the box's width, which its height is measured at before the dialog shows.
    m_text->document()->setTextWidth(kPageDialogTextWidth);
    fitText();
    m_text->verticalScrollBar()->setValue(0);
    // The dialog goes with its window, should that close while the user is asked.
    QPointer<PageDialogView> alive(this);
    const int result = exec();
    Answer answer;
    if (!alive)
        return answer;
    answer.accepted = result == QDialog::Accepted;
    if (kind == Kind::Prompt && answer.accepted)
        answer.text = m_input->text();
    answer.stop = offerStop && m_stop->isChecked();
    return answer;
}

void PageDialogView::fitText() {
    // A text still being laid out is longer than the box shows.
    const auto* layout = qobject_cast<const NotesLayout*>(m_text->document()->documentLayout());
    const int height = layout && !layout->isComplete() ? kPageDialogTextMostHeight
                                                       : int(m_text->document()->size().height()) + 2;
    m_text->setFixedHeight(std::min(height, kPageDialogTextMostHeight));
}

void PageDialogView::showEvent(QShowEvent* event) {
    writePageLog(*this, true);
    QDialog::showEvent(event);
}

} // namespace ZorivanLorix
