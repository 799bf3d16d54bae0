/*
 * Lets the user tick one of the connected drives and passes its letter on with Next. setDrives
 * builds the rows, and show resets the page for a new choice. A row's selected signal runs
 * itemSelected, which remembers the letter, enables Next and unticks the rows of other letters.
 * Cancel is reported by a signal, while Back just hides the page.
 */
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/backend/DeviceInformation.h"
#include "gui/views/common/ListRows.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/restore/ui_DeviceRestoreSelectPath.h"

namespace ZorivanLorix {

namespace {

// The server's restore name, else its general name, else the fallback.
QString displayNameOr(const GETINFORESPONSEFORDRIVE_T& device, const QString& fallback) {
    if (!device.drfDeviceName.isEmpty())
        return device.drfDeviceName;
    if (!device.generalDeviceName.isEmpty())
        return device.generalDeviceName;
    return fallback;
}

} // namespace

DeviceRestoreSelectPath::DeviceRestoreSelectPath(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::DeviceRestoreSelectPath) {
    m_ui->setupUi(this);
    // Next stays off until itemSelected has a letter to pass on.
    m_ui->nextButton->setEnabled(false);
    setAccessibleName(QStringLiteral("DrfDriveSelectionView"));
}

DeviceRestoreSelectPath::~DeviceRestoreSelectPath() = default;

void DeviceRestoreSelectPath::setText(const QString& text) {
    m_ui->textLabel->setText(text);
}

void DeviceRestoreSelectPath::setDrives(const DeviceRecordList& devices) {
    // The row pointers are dropped together with the list's rows, because show and itemSelected
    // walk through m_rows and must not meet a removed widget.
    m_rows.clear();
    m_ui->listWidget->clear();
    // Each record is dereferenced unchecked, so the list must hold no null entries.
    for (int index = 0; index < devices.size(); ++index)
        addDriveRow(*devices.at(index), index);
}

void DeviceRestoreSelectPath::addDriveRow(const GETINFORESPONSEFORDRIVE_T& device, int index) {
    const QString& brand = device.software.brand;
    const QString& platform = device.software.platform;
    DriveSelectionComponentView* row = new DriveSelectionComponentView(index, m_ui->listWidget);
    appendListRow(m_ui->listWidget, row);
    connect(row, &DriveSelectionComponentView::selected, this, &DeviceRestoreSelectPath::itemSelected);

    const ListedDrive drive = listedDrive(device);
    QString name;
    // A disk without a name shows its letter, even if the server sent a name; a named disk shows
    // the server's name first and its own otherwise. Without a disk, the server's name again comes
    // first. After it comes brand and platform, so "A" and "B" give "A B", or, when both are
    // empty, the device's name and at last the letter.
    if (drive.disk)
        name = drive.disk->name.isEmpty() ? drive.letter : displayNameOr(device, drive.disk->name);
    else if (brand.isEmpty() && platform.isEmpty())
        name = displayNameOr(device, device.name.isEmpty() ? drive.letter : device.name);
    else
        name = displayNameOr(device, brand + QLatin1Char(' ') + platform);
    row->setDriveLetter(drive.letter);
    row->setName(name);
    row->setSize(formatMegabytes(drive.bytes));
    m_rows.append(row);
}

void DeviceRestoreSelectPath::show() {
    m_ui->label->setText(QCoreApplication::translate("ZorivanLorix::DeviceRestoreSelectPath",
                                                     "1620||Step [stepNumber] of [totalNumberOfSteps]")
                             .replace(QStringLiteral("[stepNumber]"), QStringLiteral("1"))
                             .replace(QStringLiteral("[totalNumberOfSteps]"), QStringLiteral("5")));
    // The letter of an earlier visit may still be in m_selectedDriveLetter; with Next off it
    // cannot be sent until a row is picked again.
    m_ui->nextButton->setEnabled(false);
    BaseWidget::show();
    for (DriveSelectionComponentView* row : m_rows)
        row->uncheck();
}

void DeviceRestoreSelectPath::itemSelected(QString driveLetter) {
    m_selectedDriveLetter = driveLetter;
    m_ui->nextButton->setEnabled(true);
    // Rows of the same letter are one drive: they stay ticked together.
    for (DriveSelectionComponentView* row : m_rows) {
        if (row->driveLetter() != driveLetter)
            row->uncheck();
    }
    update();
}

void DeviceRestoreSelectPath::on_nextButton_clicked() {
    // Switched off before the signal, so a second click cannot report the same choice again.
    // Picking a row turns it back on.
    m_ui->nextButton->setEnabled(false);
    // The signal takes a non-const reference, so a directly connected receiver can change the
    // stored letter.
    Q_EMIT nextClicked(m_selectedDriveLetter);
}

void DeviceRestoreSelectPath::on_cancelButton_clicked() {
    Q_EMIT cancelClicked();
}

void DeviceRestoreSelectPath::on_backButton_clicked() {
    // No signal goes out, and the choice made so far stays stored.
    hide();
}

void DeviceRestoreSelectPath::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
