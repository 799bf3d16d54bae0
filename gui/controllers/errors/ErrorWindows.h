#pragma once
// Whether an error window waits for the user's answer. The program asks one thing at a time: while an
// error window stands the window takes no other choice (the shell keeps its controls off), and a close
// asked for meanwhile, or kept for the end of a step whose end brought one, asks only once that window is
// answered (the answer may be Retry, and the close's question then comes before the retry). The program
// makes the one count when it starts and it registers itself; a test makes its own in its place. While
// none is registered, no window is counted.

#include <QObject>
#include <QPointer>

#include "gui/core/Registration.h"

namespace ZorivanLorix {

class ErrorWindows : public QObject, public Registration<ErrorWindows> {
    Q_OBJECT
public:
    // Registered in place of the one registered before, which is registered again when this one goes.
    ErrorWindows();
    ~ErrorWindows() override;

    bool anyOpen() const { return m_open > 0; }

    // Whether the registered count has a window on screen.
    static bool anyRegisteredOpen();

    // One window on screen for as long as it lives, counted by the count registered when it opened.
    class Open {
    public:
        Open();
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

    private:
        QPointer<ErrorWindows> m_windows;
    };

Q_SIGNALS:
    // A window came on screen where none stood.
    void opened();
    // The last window on screen was answered.
    void allAnswered();

private:
    QPointer<ErrorWindows> m_replaced;
    int m_open = 0;
};

} // namespace ZorivanLorix
