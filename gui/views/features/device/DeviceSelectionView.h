#pragma once
// The page on which the user picks, among the account's registrations, the one of the connected
// device. Each registration is a row with its name, the maps region and feature read from its device
// description, and the device model.

#include <QList>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/views/common/AbstractView.h"
#include "gui/views/features/device/DeviceSelectionModel.h"

namespace Ui {
class DeviceSelectionView;
}

namespace ZorivanLorix {

class RegistrationSelectionComponentView;

class DeviceSelectionView : public AbstractView {
    Q_OBJECT
public:
    // A registration's device description split for its row: maps region and feature ("EU 20"), and the
    // rest as the model ("X ABC").
    struct DeviceInfoTexts {
        QString maps;
        QString model;
    };

    explicit DeviceSelectionView(QWidget* parent = nullptr);
    ~DeviceSelectionView() override;

    void setModel(boost::shared_ptr<Model> model) override;
    boost::shared_ptr<Model> getModel() override;

    static DeviceInfoTexts parseDeviceInfo(const QString& deviceInfo);

public Q_SLOTS:
    void saveSelectedDevice(int index);

protected:
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_nextButton_clicked();
    void on_cancelButton_clicked();

private:
    void showDescription();

    std::unique_ptr<Ui::DeviceSelectionView> m_ui;
    QList<RegistrationSelectionComponentView*> m_rows;
    boost::shared_ptr<DeviceSelectionModel> m_model;
};

} // namespace ZorivanLorix
