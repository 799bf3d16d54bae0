#pragma once
// The page on which the user picks one of several connected devices: one row per device of its model
// (letter, name, size), as the controller completed them.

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
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_nextButton_clicked();
    void on_cancelButton_clicked();
    void itemSelected(QString driveLetter);

private:
    void addDriveRow(const GETINFORESPONSEFORDRIVE_T& device, int index);

    std::unique_ptr<Ui::DriveSelectionView> m_ui;
    QList<DriveSelectionComponentView*> m_rows;
    QString m_selectedDriveLetter;
    boost::shared_ptr<DriveSelectionModel> m_model;
};

} // namespace ZorivanLorix
