#pragma once
// One run of the stand-in web account services (tests/fakes/google_services.py) for a test: sign-in,
// contacts feed and geocoding on one loopback port, with the scenario and the request log in a
// temporary folder. A request the stand-in found against the protocol fails the test when the fixture
// ends.

#include <QJsonObject>
#include <QList>
#include <gtest/gtest.h>

#include "tests/support/gui/ScriptedServerProcess.h"

namespace ZorivanLorix {

class GoogleServicesFixture {
public:
    GoogleServicesFixture() {
        setScenario(QJsonObject());
        m_server.start(QStringLiteral("google_services.py"));
    }
    ~GoogleServicesFixture() {
        m_server.stop();
        for (const QJsonObject& r : requests()) {
            if (r.contains(QStringLiteral("protocolError")))
                ADD_FAILURE() << "the stand-in services found a protocol error: "
                              << r.value(QStringLiteral("protocolError")).toString().toStdString();
        }
    }

    static inline const QString kEmail = QStringLiteral("anna@example.com");
    static inline const QString kPassword = QStringLiteral("s3cr3t-Pw");

    bool running() const { return m_server.port() > 0; }
    int port() const { return m_server.port(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }
    QString path(const QString& relative) const { return m_server.path(relative); }

    void setScenario(const QJsonObject& scenario) { m_server.writeScenario(scenario); }

    QList<QJsonObject> requests() const { return m_server.requests(); }
    // The requests to one service path, in order.
    QList<QJsonObject> requestsTo(const QString& pathStart) const {
        QList<QJsonObject> result;
        for (const QJsonObject& r : requests()) {
            if (r.value(QStringLiteral("path")).toString().startsWith(pathStart))
                result << r;
        }
        return result;
    }

private:
    ScriptedServerProcess m_server;
};

} // namespace ZorivanLorix
