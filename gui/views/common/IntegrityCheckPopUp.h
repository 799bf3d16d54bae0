#pragma once
// The question before an installation whether the back end shall check the installed files afterwards:
// a small box over the dimmed main window, made once by the window's form and asked again for every
// installation. The question blocks its caller in the pop-up's own event loop until the user answers.

#include <QEventLoop>
#include <QWidget>
#include <memory>

namespace Ui {
class IntegrityCheckPopUp;
}

namespace ZorivanLorix {

class IWorkArea;

class IntegrityCheckPopUp : public QWidget {
    Q_OBJECT
public:
    explicit IntegrityCheckPopUp(QWidget* parent = nullptr);
    ~IntegrityCheckPopUp() override;

    // Yes: true. After an abort the answer is that of the previous question (false before the first),
    // which is no answer to this one: wasAborted() tells, and a caller then starts nothing.
    bool ask();
    bool wasAborted() const { return m_aborted; }
    void runQuestion();
    // Ends a running question without an answer (the work area is reset, the program quits) and hides.
    void abort();
    // The work area whose controls wait while the question is up; the shell gives it.
    void setWorkArea(IWorkArea* work) { m_work = work; }

Q_SIGNALS:
    void shown();
    void hidden();

private Q_SLOTS:
    void on_yes_clicked();
    void on_no_clicked();

private:
    std::unique_ptr<Ui::IntegrityCheckPopUp> m_ui;
    QEventLoop m_loop;
    bool m_answer = false;
    bool m_aborted = false;
    IWorkArea* m_work = nullptr;
};

} // namespace ZorivanLorix
