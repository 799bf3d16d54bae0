#pragma once
// A question over the whole window before the program closes, with a box for not asking again: "Do you
// want to close ZORIVAN Lorix?", or, with a device connected, that closing also removes the device
// safely. It only reports the answer: its owner, the exit controller, shows and hides it and decides
// what each question's OK does.

#include <memory>

#include "gui/views/common/BaseWidget.h"

class QCheckBox;

namespace Ui {
class ExitView;
class ExitViewRemoveDevice;
}

namespace ZorivanLorix {

class ExitView : public BaseWidget {
    Q_OBJECT
public:
    enum class Question { Close, CloseAndRemoveDevice };

    explicit ExitView(QWidget* parent = nullptr, Question question = Question::Close);
    ~ExitView() override;

    // Its form (each question has its own look and texts) and the name its page goes by in the log
    // ("ZorivanLorix::ExitView" or "ZorivanLorix::ExitViewRemoveDevice").
    void setQuestion(Question question);
    Question question() const { return m_question; }

Q_SIGNALS:
    // OK: what it means is the owner's, by the question it asked.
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
    void buildForm();
    void applyTexts();

    // One of the two stands at a time.
    std::unique_ptr<Ui::ExitView> m_closeForm;
    std::unique_ptr<Ui::ExitViewRemoveDevice> m_removeForm;
    QCheckBox* m_askOnExit = nullptr; // the standing form's box
    Question m_question = Question::Close;
};

} // namespace ZorivanLorix
