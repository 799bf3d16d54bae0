/*
 * Turns the model's devices into rows and the user's choice back into the model's selectedIndex.
 * setModel builds the list, a row reports its drive letter to itemSelected, and that slot clears
 * the other rows, stores the position and enables Next. Next and Cancel both end the page through
 * finish(). m_rows is filled in the order of the model's devices, so a position in one is valid in
 * the other.
 */
#include "gui/views/features/device/DriveSelectionView.h"

#include <QEvent>

#include "gui/backend/DeviceInformation.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/ListRows.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/device/ui_DriveSelectionView.h"

namespace ZorivanLorix {

DriveSelectionView::DriveSelectionView(QWidget* parent)
    : AbstractView(parent), m_ui(new Ui::DriveSelectionView) {
    m_ui->setupUi(this);
    m_ui->nextButton->setEnabled(false);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

DriveSelectionView::~DriveSelectionView() {
    // Runs while the form and the model still exist; the base class destructor comes after both
    // are gone.
    abort();
}

void DriveSelectionView::setModel(boost::shared_ptr<Model> model) {
    // The cast is unchecked: the caller must pass a DriveSelectionModel or null, and null leaves
    // an empty page.
    m_model = boost::static_pointer_cast<DriveSelectionModel>(model);
    // These are plain pointers to widgets that belong to the list, so they are dropped together
    // with its content.
    m_rows.clear();
    m_ui->listWidget->clear();
    if (m_model) {
        for (int index = 0; index < m_model->devices.size(); ++index)
            addDriveRow(m_model->devices.at(index), index);
    }
    // Next waits for a new choice, even if the model already carries a selectedIndex.
    m_ui->nextButton->setEnabled(false);
}

boost::shared_ptr<Model> DriveSelectionView::getModel() {
    return m_model;
}

void DriveSelectionView::addDriveRow(const GETINFORESPONSEFORDRIVE_T& device, int index) {
    DriveSelectionComponentView* row = new DriveSelectionComponentView(index, m_ui->listWidget);
    appendListRow(m_ui->listWidget, row);
    connect(row, &DriveSelectionComponentView::selected, this, &DriveSelectionView::itemSelected);

    const ListedDrive drive = listedDrive(device);
    const QString& brand = device.software.brand;
    const QString& platform = device.software.platform;
    // A row always says which device it is: a disk without a name goes by its letter.
    QString name;
    // The first source with a text wins, and a disk never falls through to the device's own
    // fields. Without a disk, a general name "Navi" and platform "P2" give "Navi P2"; a disk
    // without a name at "E:" gives "E:".
    if (drive.disk)
        name = drive.disk->name.isEmpty() ? drive.letter : drive.disk->name;
    else if (!device.generalDeviceName.isEmpty())
        name = device.generalDeviceName + QLatin1Char(' ') + platform;
    else if (!brand.isEmpty() || !platform.isEmpty())
        name = brand + QLatin1Char(' ') + platform;
    else if (!device.name.isEmpty())
        name = device.name;
    else
        name = drive.letter;
    row->setDriveLetter(drive.letter);
    row->setName(name);
    row->setSize(formatMegabytes(drive.bytes));
    m_rows.append(row);
}

void DriveSelectionView::itemSelected(QString driveLetter) {
    m_selectedDriveLetter = driveLetter;
    m_ui->nextButton->setEnabled(true);
    for (int position = 0; position < m_rows.size(); ++position) {
        // Letters must differ between rows, as they alone identify the chosen one. With "E:", "F:"
        // and "G:", choosing "F:" unchecks positions 0 and 2 and stores 1.
        if (m_rows.at(position)->driveLetter() != driveLetter)
            m_rows.at(position)->uncheck();
        else if (m_model)
            m_model->selectedIndex = position;
    }
}

void DriveSelectionView::on_nextButton_clicked() {
    // Disabled first, so that a second click cannot finish the page again.
    m_ui->nextButton->setEnabled(false);
    finish(ViewResultNext);
}

void DriveSelectionView::on_cancelButton_clicked() {
    finish(ViewResultCancel);
}

void DriveSelectionView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    AbstractView::changeEvent(event);
}

} // namespace ZorivanLorix
