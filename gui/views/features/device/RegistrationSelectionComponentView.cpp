/*
 * Shows one registration and reports a choice by the index it was built with. The row checks
 * itself, and its owner clears the others through deselect(). m_selectable starts as true and is
 * changed by setDrfSupported alone, so a row that never gets that call can be chosen. The support
 * label is written from the same flag, at that call and again after a language change.
 */
#include "gui/views/features/device/RegistrationSelectionComponentView.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/views/features/device/ui_RegistrationSelectionComponentView.h"

namespace ZorivanLorix {

namespace {
// Builds the rich text for the support label. The text is escaped, so a "<" or "&" in a
// translation shows as itself; the colour is inserted as it is and must be a plain CSS colour
// name.
QString coloured(const char* colour, const QString& text) {
    // One arg() call fills both places of %1, so a visited link keeps the same colour.
    const QString style =
        QStringLiteral("a { color: %1; } a:visited { color: %1; }").arg(QLatin1String(colour));
    return QStringLiteral("<html><style>") + style + QStringLiteral("</style><body><qt><a>") +
           text.toHtmlEscaped() + QStringLiteral("</a></body></html>");
}
} // namespace

// The index stays fixed for the row's life, so it must match the position by which the owner looks
// the row up.
RegistrationSelectionComponentView::RegistrationSelectionComponentView(int index, QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::RegistrationSelectionComponentView), m_index(index) {
    m_ui->setupUi(this);
    // Registration names are the user's, maps and model come from the account server: never markup.
    for (QLabel* label : {m_ui->nameLabel, m_ui->mapsLabel, m_ui->modelLabel})
        label->setTextFormat(Qt::PlainText);
    // showDrfText writes markup here; as plain text the label would show the tags.
    m_ui->drfSupportedLabel->setTextFormat(Qt::RichText);
}

RegistrationSelectionComponentView::~RegistrationSelectionComponentView() = default;

void RegistrationSelectionComponentView::setName(const QString& name) {
    m_name = name;
    m_ui->nameLabel->setText(name);
    setAccessibleName(name);
    m_ui->checkBox->setAccessibleName(name);
}

void RegistrationSelectionComponentView::setModelText(const QString& text) {
    m_modelText = text;
    if (!text.isEmpty())
        m_ui->modelLabel->setText(text);
}

void RegistrationSelectionComponentView::setMapsText(const QString& text, bool hideMaps) {
    m_mapsText = text;
    if (!text.isEmpty())
        m_ui->mapsLabel->setText(text);
    // Hiding is separate from the text: with hideMaps set, a text that is not empty is still
    // written to the label before it disappears.
    if (hideMaps) {
        m_ui->mapsLabel->hide();
        m_ui->modelLabel->setFixedSize(200, 15);
    }
}

void RegistrationSelectionComponentView::hideDrfSupported() {
    m_ui->drfSupportedLabel->hide();
    // setMapsText can fix the size of this same label. If both apply, the later call decides the
    // width: 220 from here or 200 from there.
    m_ui->modelLabel->setFixedSize(220, 15);
}

void RegistrationSelectionComponentView::setDrfSupported(bool supported) {
    // Set before showDrfText, which picks the word and colour from it.
    m_selectable = supported;
    // Tells changeEvent that the label now holds a text to renew.
    m_drfShown = true;
    showDrfText();
    if (!supported)
        m_ui->checkBox->hide();
}

void RegistrationSelectionComponentView::showDrfText() {
    m_ui->drfSupportedLabel->setText(
        m_selectable ? coloured("green", QCoreApplication::translate(
                                             "ZorivanLorix::RegistrationSelectionComponentView", "1687||Yes"))
                     : coloured("red", QCoreApplication::translate(
                                           "ZorivanLorix::RegistrationSelectionComponentView", "1688||No")));
}

void RegistrationSelectionComponentView::deselect() {
    // Raises no clicked, so the owner can call it while handling selected().
    m_ui->checkBox->setChecked(false);
}

bool RegistrationSelectionComponentView::isChecked() const {
    return m_ui->checkBox->isChecked();
}

bool RegistrationSelectionComponentView::isSelectable() {
    return true;
}

void RegistrationSelectionComponentView::on_checkBox_clicked(bool) {
    // A click never unchecks the chosen row: choosing another row does.
    m_ui->checkBox->setChecked(true);
    // m_selectable needs no test here: setDrfSupported(false) hides the box, and a hidden box gets
    // no clicks.
    Q_EMIT selected(m_index);
}

void RegistrationSelectionComponentView::mousePressEvent(QMouseEvent* event) {
    // The row still receives presses when its check box is hidden, so the flag has to be tested
    // here.
    if (m_selectable) {
        m_ui->checkBox->setChecked(true);
        Q_EMIT selected(m_index);
    }
    BaseWidget::mousePressEvent(event);
}

void RegistrationSelectionComponentView::changeEvent(QEvent* event) {
    // Rows that never got a support value keep their label untouched.
    if (event->type() == QEvent::LanguageChange && m_drfShown)
        showDrfText();
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
