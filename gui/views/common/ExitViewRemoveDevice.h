#pragma once
// The question over the whole window that closing also removes the connected device safely, with a box
// for not asking again. It only reports the answer: its owner, the exit controller, shows and hides it.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class ExitViewRemoveDevice;
}

namespace ZorivanLorix {

class ExitViewRemoveDevice : public BaseWidget {
    Q_OBJECT
public:
    explicit ExitViewRemoveDevice(QWidget* parent = nullptr);
    ~ExitViewRemoveDevice() override;

Q_SIGNALS:
    void cancelButton_clicked();
    void doNotAskOnExitChecked_signal();
    void exitWithRemoveDevice_clicked();
    void shown();
    void hidden();

public Q_SLOTS:
    // The box is ticked only by the user: the setting is stored before the answer goes out.
    void on_okButton_clicked();
    void on_cancelButton_clicked();
    // Every showing starts with the box cleared.
    void show();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::ExitViewRemoveDevice> m_ui;
};

} // namespace ZorivanLorix
