#include "gui/views/features/device/DriveSelectionView.h"

#include <QEvent>

#include "gui/backend/DeviceInformation.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/ListRows.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/device/ui_DriveSelectionView.h"

namespace ZorivanLorix {

namespace {

// The server-wait state (wait view, buttons off) for one scope: every start is ended, whatever leaves
// the scope.
class NetworkWait {
public:
    NetworkWait() { IStatusProgress::instance()->startNetworkOperation(); }
    ~NetworkWait() { IStatusProgress::instance()->runNetworkOperationFinish(); }
    NetworkWait(const NetworkWait&) = delete;
    NetworkWait& operator=(const NetworkWait&) = delete;
};

} // namespace

DriveSelectionView::DriveSelectionView(QWidget* parent)
    : AbstractView(parent), m_ui(new Ui::DriveSelectionView) {
    m_ui->setupUi(this);
    m_ui->nextButton->setEnabled(false);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

DriveSelectionView::~DriveSelectionView() {
    abort();
}

void DriveSelectionView::setModel(boost::shared_ptr<Model> model) {
    const NetworkWait wait;
    m_model = boost::static_pointer_cast<DriveSelectionModel>(model);
    m_rows.clear();
    m_ui->listWidget->clear();
    if (m_model) {
        const QList<GETINFORESPONSEFORDRIVE_T> devices = m_model->devices;
        for (int index = 0; index < devices.size(); ++index) {
            const GETINFORESPONSEFORDRIVE_T& device = devices.at(index);
            if (device.software.brand.isEmpty() || device.software.platform.isEmpty() ||
                device.software.version.isEmpty() || device.secondDriveLetter.isEmpty())
                addDriveRow(device, index);
            else
                addDriveRowChecked(device, index);
        }
    }
    m_ui->nextButton->setEnabled(false);
}

boost::shared_ptr<Model> DriveSelectionView::getModel() {
    return m_model;
}

void DriveSelectionView::addDriveRowChecked(GETINFORESPONSEFORDRIVE_T device, int index) {
    // The answer's reader sets the process-wide feature flags; a refused query leaves them as they are.
    if (IQueryManager* queries = IQueryManager::registered()) {
        startQueryAndWait(
            *queries, [&] { return queries->getClientInfo(clientTypeOf(device.software), device.software.version); });
    }
    if (FeatureFlags::get()[FeatureFlags::DisableMultiStorage])
        reduceToSoftwareStorage(device);
    addDriveRow(device, index);
}

void DriveSelectionView::addDriveRow(GETINFORESPONSEFORDRIVE_T device, int index) {
    IQueryManager* queries = IQueryManager::registered();
    if (queries && !device.software.brand.isEmpty() && !device.software.platform.isEmpty()) {
        const NetworkWait wait;
        // A refused query has no answer of its own: reading one would give another query's names.
        if (startQueryAndWait(*queries,
                              [&] { return queries->getDeviceInformation(clientTypeOf(device.software)); })) {
            ServerListResult<DeviceInfoEntry> names;
            queries->getDeviceInformationResult(names);
            storeDisplayNames(device, names.entries);
        }
    }

    DriveSelectionComponentView* row = new DriveSelectionComponentView(index, m_ui->listWidget);
    appendListRow(m_ui->listWidget, row);
    connect(row, &DriveSelectionComponentView::selected, this, &DriveSelectionView::itemSelected);

    const ListedDrive drive = listedDrive(device);
    const QString& brand = device.software.brand;
    const QString& platform = device.software.platform;
    // A row always says which device it is: a disk without a name goes by its letter.
    QString name;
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
        if (m_rows.at(position)->driveLetter() != driveLetter)
            m_rows.at(position)->uncheck();
        else if (m_model)
            m_model->selectedIndex = position;
    }
}

void DriveSelectionView::on_nextButton_clicked() {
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
