#pragma once
// The question "Do you want to close ZORIVAN Lorix?" over the whole window, with a box for not asking
// again. It only reports the answer: its owner, the exit controller, shows and hides it.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class ExitView;
}

namespace ZorivanLorix {

class ExitView : public BaseWidget {
    Q_OBJECT
public:
    explicit ExitView(QWidget* parent = nullptr);
    ~ExitView() override;

Q_SIGNALS:
    void exitButton_clicked();
    void cancelButton_clicked();
    void doNotAskOnExitChecked_signal();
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
    std::unique_ptr<Ui::ExitView> m_ui;
};

} // namespace ZorivanLorix
