#pragma once
// The menu and page roads of the shell: which signal of the window parts, pages, managers and
// controllers reaches which slot of the host, choice of the menu table or the work area's way back to
// the welcome page, as one ordered list of rows, made in that order. The signals that make a menu choice
// come first, from the menu table's rows. A row of a user's request (every menu choice, and the window's
// controls that ask a server: sign-in, drive choice, the program's update and its install) begins the
// request's flow of server requests (UserRequest.h) before it reaches its slot or choice.

#include <QMetaMethod>
#include <QMetaObject>
#include <functional>
#include <vector>

#include "gui/shell/ISignalWiringHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class LorixMainWindow;
class SettingsManager;
class StatusProgress;

class SignalWiring {
public:
    // One connection: its sender, signal and receiver, and the call that makes it (an invalid
    // connection when an end is missing).
    struct Row {
        const QObject* sender;
        QMetaMethod signal;
        const QObject* receiver;
        std::function<QMetaObject::Connection()> connect;
    };

    // The monitor and the store may be null (a test's shell without them): their rows are then left out
    // when connecting.
    SignalWiring(ISignalWiringHost& host, LorixMainWindow& window, const ShellViews& views,
                 StatusProgress* monitor, SettingsManager* store);

    const std::vector<Row>& rows() const { return m_rows; }
    // Makes every row's connection, in order; the rows with a missing end are skipped.
    void connectAll();

private:
    std::vector<Row> m_rows;
};

} // namespace ZorivanLorix
