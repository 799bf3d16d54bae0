#pragma once
// The page that asks for a name for the connected device, to register it or to rename its
// registration. It shows what the model gives and hands back the entered name, trimmed; registering
// and renaming are the controller's.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/views/common/AbstractView.h"
#include "gui/views/features/device/RegisterNewDeviceModel.h"

namespace Ui {
class RegisterNewDeviceView;
}

namespace ZorivanLorix {

class RegisterNewDeviceView : public AbstractView {
    Q_OBJECT
public:
    explicit RegisterNewDeviceView(QWidget* parent = nullptr);
    ~RegisterNewDeviceView() override;

    void setModel(boost::shared_ptr<Model> model) override;
    boost::shared_ptr<Model> getModel() override;

protected:
    void showView() override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_nextPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_deviceNameLineEdit_textChanged();

private:
    void showModelTexts();

    std::unique_ptr<Ui::RegisterNewDeviceView> m_ui;
    boost::shared_ptr<RegisterNewDeviceModel> m_model;
};

} // namespace ZorivanLorix
