/*
 * Displays what the controller passes in about the device and builds a row for each map and
 * service. A click on a row's Delete travels through the row's signal to deleteComponent_slot,
 * which fills the shared question view and shows it. Nothing is deleted here, and the slot does
 * not wait for the answer. The add methods append, so a refill has to start with clearLists.
 */
#include "gui/views/features/mysystem/MySystemView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPixmap>
#include <cmath>

#include "gui/core/FilledText.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/features/mysystem/MySystemComponentView.h"
#include "gui/views/features/mysystem/ui_MySystemView.h"

namespace ZorivanLorix {

namespace {
const qint64 kBytesPerMegabyte = 1048576;
} // namespace

MySystemView::MySystemView(QWidget* parent, IQuestionView* question)
    : BaseWidget(parent), m_ui(new Ui::MySystemView), m_question(question) {
    m_ui->setupUi(this);
    // These point into the form, which creates the lists; the view does not delete them itself.
    m_mapsList = m_ui->mapsListWidget;
    m_servicesList = m_ui->servicesListWidget;
    setObjectName(QStringLiteral("MySystemView"));
    setAccessibleName(QStringLiteral("ZorivanLorix::MySystemView"));
}

MySystemView::~MySystemView() = default;

void MySystemView::setLmgButtonEnabled(bool enabled) {
    m_ui->lmgButton->setEnabled(enabled);
}

void MySystemView::clearLists() {
    m_mapsList->clear();
    m_servicesList->clear();
}

// Called after each new device name or version, so the side follows the application's layout
// direction at that moment.
void MySystemView::alignNameAndVersion() {
    const Qt::Alignment side =
        QApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    m_ui->device_label->setAlignment(side | Qt::AlignVCenter);
    m_ui->version_label->setAlignment(side | Qt::AlignVCenter);
}

void MySystemView::setDeviceName(const QString& text) {
    m_ui->device_label->setText(text);
    alignNameAndVersion();
}

void MySystemView::setVersion(const QString& text) {
    m_ui->version_label->setText(text);
    alignNameAndVersion();
}

void MySystemView::setMemorySpace(const QString& text) {
    m_ui->memorySpace_label->setText(text);
}

void MySystemView::setFreeSpace(const QString& text) {
    m_ui->freeSpace_label->setText(text);
}

void MySystemView::setUsedSpace(const QString& text) {
    m_ui->usedSpace_label->setText(text);
}

void MySystemView::setDevicePicture(const QPixmap& picture) {
    m_ui->deviceIcon->setPixmap(picture);
    m_ui->deviceIcon->setFixedSize(picture.width(), picture.height());
}

void MySystemView::showDrawnDevice() {
    // The style sheet draws the device into the empty label.
    m_ui->deviceIcon->setPixmap(QPixmap());
    // An empty label has no picture to take a size from, so the room for the drawing is fixed
    // here.
    m_ui->deviceIcon->setFixedSize(44, 44);
}

QString MySystemView::mapSizeText(const QString& bytes) {
    bool ok = false;
    // Text that is not a whole number, the empty string included, counts as 0 bytes and shows as
    // "0 MB".
    qint64 count = bytes.toLongLong(&ok);
    if (!ok)
        count = 0;
    // Whole hundredths, computed in integers so that 1.5 MB never shows as 1.49.
    const qint64 hundredths =
        static_cast<qint64>(std::floor(static_cast<long double>(count) * 100 / kBytesPerMegabyte));
    // The count becomes long double before it is multiplied by 100, so the product cannot overflow
    // qint64. The floor drops the rest: 1572864 bytes give 150 hundredths and 1.5, while 1048575
    // bytes, one short of a megabyte, give 99 hundredths and 0.99.
    const double megabytes = static_cast<double>(hundredths) / 100.0;
    // The 'g' format drops trailing zeros, so 150 hundredths read "1.5" and not "1.50". The number
    // is put in after the translation, which lets each language place the unit itself.
    return QCoreApplication::translate("ZorivanLorix::MySystemView", "1248||[Size] MB")
        .replace(QStringLiteral("[Size]"), QString::number(megabytes, 'g', 6));
}

// Shared by both tabs; the caller prepares the size text. The row is a child of the list, and
// setItemWidget ties it to its item, so the view keeps no pointer to it.
void MySystemView::addEntry(QListWidget* list, const QString& name, const QString& sizeText, bool deletable) {
    auto* item = new QListWidgetItem;
    // The item gets no height from its row widget, so it is given one here.
    item->setSizeHint(QSize(597, 30));
    list->addItem(item);
    auto* row = new MySystemComponentView(list);
    connect(row, &MySystemComponentView::uninstallComponent_signal, this,
            &MySystemView::deleteComponent_slot);
    row->setName(name);
    row->setSize(sizeText);
    row->setDeletable(deletable);
    list->setItemWidget(item, row);
}

void MySystemView::addMapEntry(const QString& name, const QString& size, bool deletable) {
    addEntry(m_mapsList, name, mapSizeText(size), deletable);
}

void MySystemView::addServiceEntry(const QString& name, const QString& text, bool deletable) {
    addEntry(m_servicesList, name, text, deletable);
}

void MySystemView::setCurrentTab(int index) {
    m_ui->tab_4->setCurrentIndex(index);
}

// Passes the click on as the signal of nearly the same name: the slot has the on_ prefix, the
// signal does not.
void MySystemView::on_backButton_clicked() {
    Q_EMIT backButton_clicked();
}

void MySystemView::on_lmgButton_clicked() {
    Q_EMIT lmgButton_clicked();
}

void MySystemView::deleteComponent_slot(QString name) {
    // The placeholder occurs twice in the text. A translation has to keep it spelled exactly like
    // this for the name to be filled in.
    const QString question = filledText(
        QCoreApplication::translate("ZorivanLorix::MySystemView",
                                    "1249||Do you really want to delete the '[product name]' from your "
                                    "ZORIVAN device? At 'Download Maps & Services' you can download "
                                    "and reinstall '[product name]' at any time."),
        {{QStringLiteral("[product name]"), name}}, TextForm::Markup);
    m_question->setQuestionText(question);
    // The plain name goes along as the argument, apart from the question text, so that the answer
    // can be matched to the component.
    m_question->setOperationArgument(name);
    // Raised so that the question lies above its sibling widgets when it appears.
    m_question->questionWidget()->raise();
    m_question->questionWidget()->show();
}

void MySystemView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The form's own texts only: what the controller filled in stays.
        const QString name = m_ui->device_label->text();
        const QString version = m_ui->version_label->text();
        const QString total = m_ui->memorySpace_label->text();
        const QString used = m_ui->usedSpace_label->text();
        const QString free = m_ui->freeSpace_label->text();
        // This call writes the form's own texts into the labels too, so the five values are read
        // before it and put back after it. A further label filled by the controller needs the same
        // pair of lines.
        m_ui->retranslateUi(this);
        m_ui->device_label->setText(name);
        m_ui->version_label->setText(version);
        m_ui->memorySpace_label->setText(total);
        m_ui->usedSpace_label->setText(used);
        m_ui->freeSpace_label->setText(free);
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
