#include "gui/server/UserProxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

void applyUserProxy(QNetworkAccessManager& network, const ProxySettingsRecord& proxy) {
    // Without host and port the user set up no proxy: the application's default (the system's
    // configuration) stays in force.
    if (proxy.host.isEmpty() || proxy.port.isEmpty())
        return;
    QNetworkProxy networkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port.toUShort());
    if (!proxy.user.isEmpty() && !proxy.password.isEmpty()) {
        networkProxy.setUser(proxy.user);
        networkProxy.setPassword(proxy.password);
    }
    network.setProxy(networkProxy);
}

} // namespace ZorivanLorix
