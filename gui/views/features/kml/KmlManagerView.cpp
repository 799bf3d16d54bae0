/*
 * Keeps the tracks as plain data and lets RowsInView obtain a row widget by index through makeRow.
 * A row's Delete opens the question, the confirmed answer returns to callDeleteKml_slot, and from
 * there a signal asks for the deletion. The list is not changed along the way: the owner clears
 * and fills it again. The question and the wait view may both be null; without the question,
 * Delete does nothing.
 */
#include "gui/views/features/kml/KmlManagerView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QSize>

#include "gui/core/FilledText.h"
#include "gui/core/IWaitView.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/RowsInView.h"
#include "gui/views/features/kml/KmlComponentView.h"
#include "gui/views/features/kml/ui_KmlManagerView.h"

namespace ZorivanLorix {

KmlManagerView::KmlManagerView(QWidget* parent, IQuestionView* deleteQuestion, IWaitView* waitView)
    : BaseWidget(parent), m_ui(new Ui::KmlManagerView), m_deleteQuestion(deleteQuestion),
      m_waitView(waitView) {
    m_ui->setupUi(this);
    m_rows = new RowsInView(m_ui->listWidget, QSize(597, 35), [this](int index) { return makeRow(index); });
    setObjectName(QStringLiteral("KmlManagerView"));
    setAccessibleName(QStringLiteral("KmlFilesView"));
    setWindowTitle(QString());
    // The question hands back the argument that deleteKmlClicked_slot stored in it, so the
    // confirmed name arrives without being kept here.
    if (m_deleteQuestion)
        connect(m_deleteQuestion->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
                &KmlManagerView::callDeleteKml_slot);
}

KmlManagerView::~KmlManagerView() = default;

QListWidget* KmlManagerView::trackList() const {
    return m_ui->listWidget;
}

void KmlManagerView::addKmlEntry(const QString& name, const QString& date, const QString& caption) {
    // The key is the index the track is about to get, so this must run before the append: with two
    // tracks in the list the caption is stored under 2.
    if (!caption.isEmpty())
        m_captions.insert(int(m_tracks.size()), caption);
    m_tracks.append({name, date});
    // Announced only after the data is in place, since makeRow reads m_tracks and may be called as
    // soon as the count grows.
    m_rows->append(1);
}

void KmlManagerView::addKmlEntries(const QVector<QPair<QString, QString>>& tracks) {
    // The controller's own list, shared rather than copied.
    if (m_tracks.isEmpty())
        m_tracks = tracks;
    else
        m_tracks += tracks;
    m_rows->append(int(tracks.size()));
}

QWidget* KmlManagerView::makeRow(int index) {
    const QPair<QString, QString>& track = m_tracks.at(index);
    auto* row = new KmlComponentView(this);
    connect(row, &KmlComponentView::deleteButton_signal, this, &KmlManagerView::deleteKmlClicked_slot);
    connect(row, &KmlComponentView::setKmlFileNameForCopy_signal, this,
            &KmlManagerView::fileSelectedForCopyToDevice);
    // A track without a caption of its own yields an empty text here and keeps the button's text
    // from the form. The caption is set before the name because setName builds the button's
    // accessible name from it.
    const QString caption = m_captions.value(index);
    if (!caption.isEmpty())
        row->setCopyButtonText(caption);
    row->setName(track.first);
    row->setDate(track.second);
    return row;
}

void KmlManagerView::clearList() {
    // The captions go together with the tracks: they are keyed by index and would otherwise attach
    // to whatever track comes next at that place.
    m_tracks.clear();
    m_captions.clear();
    m_rows->clear();
}

void KmlManagerView::on_back_clicked() {
    hide();
    Q_EMIT showWelcomeWidget_signal();
}

void KmlManagerView::on_copyToDevice_clicked() {
    Q_EMIT copyToDevice_signal();
}

void KmlManagerView::deleteKmlClicked_slot(QString name) {
    if (!m_deleteQuestion)
        return;
    // The argument is the name as the device has it; the filled text below is only for reading.
    m_deleteQuestion->setOperationArgument(name);
    m_deleteQuestion->setQuestionText(
        filledText(QCoreApplication::translate("ZorivanLorix::KmlManagerView",
                                               "1239||Do you really want to delete the file \"[FileName]\"?"),
                   {{QStringLiteral("[FileName]"), name}}, TextForm::Markup));
    m_deleteQuestion->questionWidget()->raise();
    m_deleteQuestion->questionWidget()->show();
}

void KmlManagerView::callDeleteKml_slot(QString name) {
    // The wait view is up and the question gone before the signal, so the work it starts runs with
    // the page already covered.
    if (m_waitView)
        m_waitView->showView();
    if (m_deleteQuestion)
        m_deleteQuestion->questionWidget()->hide();
    Q_EMIT callDeleteKml_signal(name);
}

void KmlManagerView::hide() {
    BaseWidget::hide();
    // The question is a separate widget and would otherwise stay open after its page has gone.
    if (m_deleteQuestion)
        m_deleteQuestion->questionWidget()->hide();
}

void KmlManagerView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
