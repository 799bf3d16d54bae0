#pragma once
// The proxy every connection of the GUI's own to a server goes through: the one the user set up (with
// its login when both name and password are given), or else the application's default.

class QNetworkAccessManager;

namespace ZorivanLorix {

struct ProxySettingsRecord;

// A proxy needs both host and port; without them the manager keeps the application's default.
void applyUserProxy(QNetworkAccessManager& network, const ProxySettingsRecord& proxy);

} // namespace ZorivanLorix
