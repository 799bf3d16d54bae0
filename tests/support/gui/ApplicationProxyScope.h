#pragma once
// Qt's application proxy for one test: the default every connection without a proxy of its own takes.
// What was there before (the system's configuration included) comes back at the scope's end.

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace ZorivanLorix {

class ApplicationProxyScope {
public:
    explicit ApplicationProxyScope(const QNetworkProxy& proxy)
        : m_systemBefore(QNetworkProxyFactory::usesSystemConfiguration()) {
        QNetworkProxy::setApplicationProxy(proxy);
    }
    ~ApplicationProxyScope() {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        QNetworkProxyFactory::setUseSystemConfiguration(m_systemBefore);
    }
    ApplicationProxyScope(const ApplicationProxyScope&) = delete;
    ApplicationProxyScope& operator=(const ApplicationProxyScope&) = delete;

    // An HTTP proxy on the loopback port `port`.
    static QNetworkProxy httpOnLoopback(quint16 port) {
        return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port);
    }

private:
    bool m_systemBefore;
};

} // namespace ZorivanLorix
