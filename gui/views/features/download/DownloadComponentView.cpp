/*
 * Fills one download row with the texts its owner hands over, and passes a button click on with
 * the row itself, from which the receiver can read the item and the info mode. Storing the item
 * shows nothing: the labels have setters of their own. A language change empties the item's
 * labels, so the owner must then call those setters again.
 */
#include "gui/views/features/download/DownloadComponentView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "gui/core/DownloadTexts.h"
#include "gui/core/FilledText.h"
#include "gui/views/features/download/ui_DownloadComponentView.h"

namespace ZorivanLorix {

DownloadComponentView::DownloadComponentView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::DownloadComponentView) {
    m_ui->setupUi(this);
    // Names and descriptions come from the server: shown as they are, never as markup or links.
    for (QLabel* label : {m_ui->titleLabel, m_ui->sizeLabel, m_ui->descriptionLabel, m_ui->subscriptionDateLabel})
        label->setTextFormat(Qt::PlainText);
    m_validUntilPattern =
        QCoreApplication::translate("ZorivanLorix::DownloadComponentView", "1521||Valid until [date]");
}

DownloadComponentView::~DownloadComponentView() = default;

void DownloadComponentView::setContentItem(const ContentItem& item) {
    // The row keeps its own copy, so contentItem() does not depend on the caller's object.
    m_item = item;
}

void DownloadComponentView::setTitle(const QString& title) {
    m_ui->titleLabel->setText(title);
    setAccessibleName(title);
    // Adds the title so that the buttons of several rows can be told apart: "Download" and "Map A"
    // give "Download Map A". The button's text is read at this moment, so setInfoMode must come
    // first if its text is to be included.
    m_ui->downloadButton->setAccessibleName(m_ui->downloadButton->text() + QLatin1Char(' ') + title);
}

void DownloadComponentView::setDescription(const QString& description) {
    m_ui->descriptionLabel->setText(description);
}

void DownloadComponentView::setSize(const QString& size) {
    m_ui->sizeLabel->setText(size);
}

void DownloadComponentView::setMoreInfoText(const QString& text) {
    m_moreInfoText = text;
    // The label takes the pointer's moves itself.
    m_ui->moreLabel->setToolTip(plainToolTipText(text));
}

void DownloadComponentView::setValidUntil(const QString& date) {
    // Clearing removes the date of an earlier call; filling the pattern would leave "Valid until"
    // with nothing after it.
    if (date.isEmpty()) {
        m_ui->subscriptionDateLabel->clear();
        return;
    }
    m_ui->subscriptionDateLabel->setText(
        filledText(m_validUntilPattern, {{QStringLiteral("[date]"), datePart(date)}}));
}

void DownloadComponentView::setInfoMode(const QString& buttonText) {
    m_ui->downloadButton->setText(buttonText);
    m_infoMode = true;
}

void DownloadComponentView::on_downloadButton_clicked() {
    Q_EMIT downloadClicked(this);
}

void DownloadComponentView::mouseMoveEvent(QMouseEvent* event) {
    // The label's corner is mapped into the row's coordinates, which the event position uses. A
    // label at (5, 3) in a container at (200, 40) starts at (205, 43).
    const QRect more(m_ui->moreLabel->mapTo(this, QPoint(0, 0)), m_ui->moreLabel->size());
    if (more.contains(event->position().toPoint()))
        QToolTip::showText(event->globalPosition().toPoint(), plainToolTipText(m_moreInfoText), this);
    BaseWidget::mouseMoveEvent(event);
}

void DownloadComponentView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Must follow retranslateUi, which can write the form's own texts into these labels.
        for (QLabel* label :
             {m_ui->titleLabel, m_ui->sizeLabel, m_ui->descriptionLabel, m_ui->subscriptionDateLabel})
            label->clear();
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
