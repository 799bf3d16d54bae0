/*
 * Lets the user pick one of several registrations and ends with Next or Cancel. setModel builds
 * one row per registration, using parseDeviceInfo to split its device text into model and maps. A
 * click on a row reaches saveSelectedDevice, which writes the index into the shared model,
 * deselects the other rows and turns Next on. The caller reads the choice from that same model.
 */
#include "gui/views/features/device/DeviceSelectionView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidgetItem>

#include "gui/errors/ViewResult.h"
#include "gui/views/features/device/RegistrationSelectionComponentView.h"
#include "gui/views/features/device/ui_DeviceSelectionView.h"

namespace ZorivanLorix {

namespace {
// Looked for in this order; the first match wins.
const char* const kRegionCodes[] = {"AU", "EU", "GCC", "RUS", "SAC", "PAC", "TUR"};
const char* const kFeatureCodes[] = {"20", "22", "23", "EE", "KPV", "TRUCK", "LIVE"};
const QLatin1Char kUnderscore('_');
} // namespace

DeviceSelectionView::DeviceSelectionView(QWidget* parent)
    : AbstractView(parent), m_ui(new Ui::DeviceSelectionView) {
    m_ui->setupUi(this);
    setAccessibleName(QStringLiteral("RegistrationSelectionView"));
}

DeviceSelectionView::~DeviceSelectionView() {
    abort();
}

// Splits a text such as X_500_EU_22 into maps "EU 22" and model "X 500": the region and one
// feature are cut out, and what is left becomes the model, with blanks for underscores.
DeviceSelectionView::DeviceInfoTexts DeviceSelectionView::parseDeviceInfo(const QString& deviceInfo) {
    DeviceInfoTexts texts;
    QString rest = deviceInfo;
    bool regionFound = false;
    for (const char* code : kRegionCodes) {
        const QString region = QString::fromLatin1(code);
        if (rest.contains(region)) {
            texts.maps = region;
            rest.remove(kUnderscore + region);
            regionFound = true;
            break;
        }
    }
    // A feature is looked for only beside a region. Without one, X_500_22 gives empty maps and the
    // model "X 500 22".
    if (regionFound) {
        for (const char* code : kFeatureCodes) {
            const QString feature = kUnderscore + QString::fromLatin1(code);
            // "_2000" and "_2010" are years of a model, not the feature "20".
            if (rest.contains(feature) && !rest.contains(feature + QStringLiteral("00")) &&
                !rest.contains(feature + QStringLiteral("10"))) {
                // In X_2010_EU_22 the code 20 is passed over because of _2010, then 22 matches:
                // maps "EU 22", model "X 2010".
                texts.maps += QLatin1Char(' ') + QString::fromLatin1(code);
                rest.remove(feature);
                break;
            }
        }
    }
    texts.model = rest.replace(kUnderscore, QLatin1Char(' '));
    return texts;
}

void DeviceSelectionView::setModel(boost::shared_ptr<Model> model) {
    // The cast is not checked at run time, so the caller must pass a DeviceSelectionModel or null;
    // null leaves the list empty.
    m_model = boost::static_pointer_cast<DeviceSelectionModel>(model);
    m_ui->devicesList->clear();
    // The list gives up its row widgets along with the items, so these pointers must go too,
    // before saveSelectedDevice could use them.
    m_rows.clear();
    const QString deviceName = m_model ? m_model->deviceName : QString();
    const QList<RegistrationRecord> registrations =
        m_model ? m_model->registrations : QList<RegistrationRecord>();
    for (int index = 0; index < registrations.size(); ++index) {
        const RegistrationRecord& registration = registrations.at(index);
        QListWidgetItem* item = new QListWidgetItem;
        RegistrationSelectionComponentView* row =
            new RegistrationSelectionComponentView(index, m_ui->devicesList);
        row->hideDrfSupported();
        connect(row, &RegistrationSelectionComponentView::selected, this,
                &DeviceSelectionView::saveSelectedDevice);
        row->setName(registration.name);
        const DeviceInfoTexts texts = parseDeviceInfo(registration.deviceInfo);
        row->setModelText(deviceName.isEmpty() ? texts.model : deviceName);
        row->setMapsText(texts.maps, false);
        // The list takes a row's height from the item's hint, not from the widget placed on it.
        item->setSizeHint(QSize(597, 30));
        m_ui->devicesList->addItem(item);
        // The item must already be in the list, since the widget is attached by the item's
        // position there.
        m_ui->devicesList->setItemWidget(item, row);
        m_rows.append(row);
    }
    showDescription();
    // Next goes off with each new model and comes on again in saveSelectedDevice.
    m_ui->nextButton->setEnabled(false);
}

// Only exactly one registration gets the first text and the hint on registering manually; none or
// several get the other.
void DeviceSelectionView::showDescription() {
    const bool one = m_model && m_model->registrations.size() == 1;
    m_ui->deviceDescription->setText(
        one ? QCoreApplication::translate(
                  "ZorivanLorix::DeviceSelectionView",
                  "1741||Please select the registration for your currently connected device:")
            : QCoreApplication::translate("ZorivanLorix::DeviceSelectionView",
                                          "1025||Several ZORIVAN devices are registered on your MyZORIVAN "
                                          "account. Please select the device for "
                                          "which you would like to see the maps and services available."));
    m_ui->registerManuallyText->setVisible(one);
}

boost::shared_ptr<Model> DeviceSelectionView::getModel() {
    return m_model;
}

void DeviceSelectionView::saveSelectedDevice(int index) {
    if (m_model)
        m_model->selectedIndex = index;
    // Keeps the choice single: with three rows and index 1, rows 0 and 2 are deselected. This
    // relies on m_rows having the order of the registrations.
    for (int position = 0; position < m_rows.size(); ++position) {
        if (position != index)
            m_rows.at(position)->deselect();
    }
    m_ui->nextButton->setEnabled(true);
}

void DeviceSelectionView::on_nextButton_clicked() {
    finish(ViewResultNext);
}

void DeviceSelectionView::on_cancelButton_clicked() {
    finish(ViewResultCancel);
}

void DeviceSelectionView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi writes the form's own texts, so the one that depends on the number of
        // registrations is set again.
        if (m_model)
            showDescription();
    }
    AbstractView::changeEvent(event);
}

} // namespace ZorivanLorix
