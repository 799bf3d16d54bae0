/*
 * Draws one device row and reports a choice by drive letter, whether the user clicks the check box
 * or presses elsewhere on the row. The row only checks itself; its owner listens to selected() and
 * clears the other rows through uncheck(). The size is kept as plain text so that its label can be
 * built again in a new language.
 */
#include "gui/views/features/device/DriveSelectionComponentView.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/views/features/device/ui_DriveSelectionComponentView.h"

namespace ZorivanLorix {

// The row's position is not kept: its drive letter is its key.
DriveSelectionComponentView::DriveSelectionComponentView(int /*index*/, QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::DriveSelectionComponentView) {
    // setupUi also connects on_checkBox_clicked by name, so the slot and the check box must be
    // renamed together.
    m_ui->setupUi(this);
    // Device names come from the device and the account server: never read them as markup.
    for (QLabel* label : {m_ui->nameLabel, m_ui->driveLabel, m_ui->sizeLabel})
        label->setTextFormat(Qt::PlainText);
}

DriveSelectionComponentView::~DriveSelectionComponentView() = default;

void DriveSelectionComponentView::setDriveLetter(const QString& driveLetter) {
    m_driveLetter = driveLetter;
    m_ui->driveLabel->setText(driveLetter);
}

void DriveSelectionComponentView::setName(const QString& name) {
    m_ui->nameLabel->setText(name);
    setAccessibleName(name);
    m_ui->checkBox->setAccessibleName(name);
}

void DriveSelectionComponentView::setSize(const QString& megabytes) {
    // Kept for changeEvent, which formats it again after a language change.
    m_megabytes = megabytes;
    m_ui->sizeLabel->setText(
        QCoreApplication::translate("ZorivanLorix::DriveSelectionComponentView", "1719||[Size] MB")
            .replace(QStringLiteral("[Size]"), megabytes));
}

void DriveSelectionComponentView::uncheck() {
    // setChecked does not raise clicked, so clearing a row from a selected() handler starts no new
    // selection.
    m_ui->checkBox->setChecked(false);
}

QString DriveSelectionComponentView::driveLetter() const {
    return m_driveLetter;
}

bool DriveSelectionComponentView::isChecked() const {
    return m_ui->checkBox->isChecked();
}

bool DriveSelectionComponentView::isSelectable() {
    return true;
}

void DriveSelectionComponentView::on_checkBox_clicked(bool checked) {
    // A click never unchecks the chosen row: choosing another row does.
    if (!checked)
        m_ui->checkBox->setChecked(true);
    // Emitted on a repeated click too, so the receiver must accept the same letter twice.
    Q_EMIT selected(m_driveLetter);
}

void DriveSelectionComponentView::mousePressEvent(QMouseEvent* event) {
    // setChecked raises no clicked, so selected() is emitted by hand here and goes out once per
    // press.
    m_ui->checkBox->setChecked(true);
    Q_EMIT selected(m_driveLetter);
    BaseWidget::mousePressEvent(event);
}

void DriveSelectionComponentView::changeEvent(QEvent* event) {
    // A null text means that setSize has not run yet; formatting it would show a unit without a
    // number.
    if (event->type() == QEvent::LanguageChange && !m_megabytes.isNull())
        setSize(m_megabytes);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
