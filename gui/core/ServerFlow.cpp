/*
 * Keeps a counter of the flows and a table of the servers that failed in the current one. begin()
 * changes both together. failedByTime() adds a server only under the current number, and
 * takeEventTurn() then lets one event through for it.
 */
#include "gui/core/ServerFlow.h"

#include <QHash>
#include <QString>
#include <QUrl>

namespace ZorivanLorix {
namespace ServerFlow {

namespace {
struct Flows {
    int current = 0;
    // The servers gone in the current flow, each with whether a client event has told it so.
    QHash<QString, bool> gone;
};

Flows& flows() {
    static Flows state;
    return state;
}

QString serverOf(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    // A missing port becomes 443 for https and 80 otherwise, so an address gives the same key with
    // or without its default port.
    const int port = address.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + address.host().toLower() + QLatin1Char(':') +
           QString::number(port);
}
} // namespace

void begin() {
    Flows& state = flows();
    ++state.current;
    state.gone.clear();
}

int current() {
    return flows().current;
}

void failedByTime(const QUrl& address, int flow) {
    Flows& state = flows();
    if (flow != state.current)
        return;
    const QString server = serverOf(address);
    // Inserting again would reset the flag to false and let a second event out.
    if (!state.gone.contains(server))
        state.gone.insert(server, false);
}

bool isGone(const QUrl& address) {
    return flows().gone.contains(serverOf(address));
}

bool takeEventTurn(const QUrl& address) {
    Flows& state = flows();
    const auto server = state.gone.find(serverOf(address));
    if (server == state.gone.end())
        return true;
    if (server.value())
        return false;
    server.value() = true;
    return true;
}

} // namespace ServerFlow
} // namespace ZorivanLorix
