#pragma once
// A feature's entry for the shell's tests: its gate is the test's, and each opening and reset is recorded
// into a list the test shares with its other doubles, so the order of pages and flows shows in one place.

#include <QStringList>
#include <functional>

#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class FeaturePageDouble : public IFeaturePage {
public:
    FeaturePageDouble(Gate gate, QStringList& calls, const char* name)
        : m_gate(gate), m_calls(calls), m_name(QLatin1String(name)) {}

    // Runs after an opening was recorded (it may throw as the feature's own work does).
    std::function<void()> onOpen;
    int resets = 0;

    Gate gate() const override { return m_gate; }
    void open() override {
        m_calls << m_name;
        if (onOpen)
            onOpen();
    }
    void reset() override { ++resets; }

private:
    Gate m_gate;
    QStringList& m_calls;
    QString m_name;
};

} // namespace ZorivanLorix
