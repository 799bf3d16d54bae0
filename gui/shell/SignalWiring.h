#pragma once
// The menu and page roads of the shell: which signal of the window parts, pages, managers and
// controllers reaches which slot, as one ordered list of rows. Connections of pages and controllers
// that are yet to come join the list at their place.

#include <QMetaObject>
#include <functional>
#include <vector>

#include "gui/shell/ISignalWiringHost.h"
#include "gui/shell/ShellControllers.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class DeviceRestoreSequencer;
class LorixMainWindow;
struct ShellControllers;
class SettingsManager;
class ShopController;
class StatusProgress;

class SignalWiring {
public:
    // One connection; made on demand, an invalid one when its sender is missing.
    using Row = std::function<QMetaObject::Connection()>;

    // The monitor, the store and the controllers may be null (a test's shell without them): their rows
    // are then left out.
    SignalWiring(ISignalWiringHost& host, LorixMainWindow& window, const ShellViews& views,
                 StatusProgress* monitor, SettingsManager* store, ShopController* shop = nullptr,
                 const ShellControllers* controllers = nullptr);

    // The rows of the feature controllers and their pages, once the start has made them.
    void addControllerRows(ISignalWiringHost& host, const ShellViews& views,
                           const ShellControllers& controllers);
    // The rows of the device-restore workflow's sequencer (left out when there is none).
    void addDeviceRestoreRows(DeviceRestoreSequencer* sequencer);

    const std::vector<Row>& rows() const { return m_rows; }
    // Makes every row's connection, in order; the rows whose sender is missing are skipped.
    void connectAll();

private:
    ISignalWiringHost* m_host;
    std::vector<Row> m_rows;
};

} // namespace ZorivanLorix
