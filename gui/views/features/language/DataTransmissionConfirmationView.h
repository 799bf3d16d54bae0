#pragma once
// The first start's notice on the anonymous transmission of usage data, over the whole main window.
// Next is its only way on: it closes the notice and reports the consent.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class DataTransmissionConfirmationView;
}

namespace ZorivanLorix {

class DataTransmissionConfirmationView : public BaseWidget {
    Q_OBJECT
public:
    explicit DataTransmissionConfirmationView(QWidget* parent = nullptr);
    ~DataTransmissionConfirmationView() override;

    void show();

Q_SIGNALS:
    void nextButtonClicked();
    void shown();

public Q_SLOTS:
    // The notice is gone before the receiver of the consent runs.
    void on_nextButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setConsentText();

    std::unique_ptr<Ui::DataTransmissionConfirmationView> m_ui;
};

} // namespace ZorivanLorix
