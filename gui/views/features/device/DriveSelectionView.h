#pragma once
// The page on which the user picks one of several connected devices. While it fills its rows it asks
// the account server for the devices' display names and, for devices with a storage card, for the
// device type's feature flags, so that a type on which several storages are switched off shows its
// software storage only. The model's records are never changed: the rows are made from copies.

#include <QList>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/DeviceRecords.h"
#include "gui/views/common/AbstractView.h"
#include "gui/views/features/device/DriveSelectionModel.h"

namespace Ui {
class DriveSelectionView;
}

namespace ZorivanLorix {

class DriveSelectionComponentView;

class DriveSelectionView : public AbstractView {
    Q_OBJECT
public:
    explicit DriveSelectionView(QWidget* parent = nullptr);
    ~DriveSelectionView() override;

    void setModel(boost::shared_ptr<Model> model) override;
    boost::shared_ptr<Model> getModel() override;

protected:
    void showView() override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_nextButton_clicked();
    void on_cancelButton_clicked();
    void itemSelected(QString driveLetter);

private:
    void addDriveRowChecked(GETINFORESPONSEFORDRIVE_T device, int index);
    void addDriveRow(GETINFORESPONSEFORDRIVE_T device, int index);

    std::unique_ptr<Ui::DriveSelectionView> m_ui;
    QList<DriveSelectionComponentView*> m_rows;
    QString m_selectedDriveLetter;
    boost::shared_ptr<DriveSelectionModel> m_model;
};

} // namespace ZorivanLorix
