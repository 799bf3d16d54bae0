#pragma once
// Whether an error window waits for the user's answer. The program asks one thing at a time: a close
// that was kept for the end of a step whose end brought an error window asks only once that window is
// answered (the answer may be Retry, and the close's question then comes before the retry).

#include <QObject>

namespace ZorivanLorix {

class ErrorWindows : public QObject {
    Q_OBJECT
public:
    static ErrorWindows& instance();

    bool anyOpen() const { return m_open > 0; }

    // One window on screen for as long as it lives.
    class Open {
    public:
        Open();
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    };

Q_SIGNALS:
    // The last window on screen was answered.
    void allAnswered();

private:
    int m_open = 0;
};

} // namespace ZorivanLorix
