#pragma once
// One feature's entry: what must hold before its page opens (the gate the shell's workflow runs),
// the opening itself and the part of the work-area reset that the feature's views need. A feature makes
// its own controllers and views in its constructor; the shell's menu table holds one per menu choice.

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <utility>

namespace ZorivanLorix {

class IFeaturePage {
public:
    enum class Gate {
        None,                 // opens at once
        Device,               // current device software, then the device read again
        DeviceWithoutVersion, // current device software, then the device read without its version
        Registration,         // current device software, the sign-in, then the registration read again
        DeviceRead,           // the device read alone; the page reports its own troubles
        RegistrationWithMaps, // as Registration, the next device read asked for the installed maps first
        // Current device software, the sign-in, current software again, then the device read with its map
        // information.
        SignedInDevice,
        // The device read whatever its software: an offered update is what the page is for.
        DeviceWithAnySoftware,
    };

    virtual ~IFeaturePage() = default;

    virtual Gate gate() const = 0;
    // Called once the gate let the user through: the page's texts and its first request.
    virtual void open() = 0;
    // The work area is emptied: whatever of the feature shows is hidden.
    virtual void reset() = 0;
};

// A second way into a feature (the start file's, the gates', another page's): its own gate and the
// opening the feature gives it. The feature's own reset hides whatever it showed.
class FeatureEntry : public IFeaturePage {
public:
    FeatureEntry(Gate gate, std::function<void()> opening) : m_gate(gate), m_opening(std::move(opening)) {}
    Gate gate() const override { return m_gate; }
    void open() override { m_opening(); }
    void reset() override {}

private:
    Gate m_gate;
    std::function<void()> m_opening;
};

// A feature page's text: the pages keep the context their translations were made in, the manager's.
inline QString pageText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::UserInteractionManager", key);
}

} // namespace ZorivanLorix
