#pragma once
// The special terms of a public beta over the whole window, with a way to the feedback form and one
// into the program. Its owner shows it; the start and feedback flows decide what each button leads to.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class BetaWelcomeView;
}

namespace ZorivanLorix {

class BetaWelcomeView : public BaseWidget {
    Q_OBJECT
public:
    explicit BetaWelcomeView(QWidget* parent = nullptr);
    ~BetaWelcomeView() override;

    // The view belongs to the start sequence: set by the first page, cleared by either button.
    bool openedAtStart = false;

Q_SIGNALS:
    void feedbackSignal(bool openedAtStart);
    void signal_FeedbackFinished();

public Q_SLOTS:
    void on_continueButton_clicked();
    void on_feedbackButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::BetaWelcomeView> m_ui;
};

} // namespace ZorivanLorix
