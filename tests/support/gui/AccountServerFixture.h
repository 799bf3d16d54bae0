#pragma once
// One run of the stand-in account server (tests/fakes/account_server.py) for a test: its scenario,
// the requests it recorded and the folder it serves files from, all in a temporary folder. The server
// knows one account (kTestEmail, kTestPassword) unless the scenario names its own "accounts"; a request
// it found against the protocol fails the test when the fixture ends, unless the test expects that.

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <gtest/gtest.h>

#include "gui/core/ServerFlow.h"
#include "tests/support/gui/ScriptedServerProcess.h"

namespace ZorivanLorix {

class AccountServerFixture {
public:
    // Its default package addresses start with packageBase when one is given (a package server's).
    explicit AccountServerFixture(const QString& packageBase = QString()) {
        // A new server: what an earlier test's flows learned of a server at this address is no longer so.
        ServerFlow::begin();
        QDir().mkpath(path(QStringLiteral("files")));
        setScenario(QJsonObject());
        QStringList arguments{QStringLiteral("--files"), path(QStringLiteral("files"))};
        if (!packageBase.isEmpty())
            arguments << QStringLiteral("--package-base") << packageBase;
        m_server.start(QStringLiteral("account_server.py"), arguments);
    }
    ~AccountServerFixture() {
        m_server.stop();
        if (!m_protocolErrorsExpected) {
            for (const QString& error : protocolErrors())
                ADD_FAILURE() << "the account server found a protocol error: " << error.toStdString();
        }
    }

    static inline const QString kTestEmail = QStringLiteral("anna@example.com");
    static inline const QString kTestPassword = QStringLiteral("secret");

    // For a test that sends what the protocol does not know on purpose.
    void expectProtocolErrors() { m_protocolErrorsExpected = true; }
    // What the server found wrong, one text per refused request.
    QStringList protocolErrors() const {
        QStringList result;
        for (const QJsonObject& r : requests()) {
            if (r.contains(QStringLiteral("protocolError")))
                result << r.value(QStringLiteral("protocolError")).toString();
        }
        return result;
    }

    bool running() const { return m_server.port() > 0; }
    int port() const { return m_server.port(); }
    QString address(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path);
    }
    QString clientAddress() const { return address(QStringLiteral("/lorix/client")); }
    QString siteQueryAddress() const { return address(QStringLiteral("/resolveSite")); }
    QString path(const QString& relative) const { return m_server.path(relative); }

    // Replaces the whole scenario; the server reads it again at its next request.
    void setScenario(QJsonObject scenario) {
        m_lastScenario = scenario;
        if (!scenario.contains(QStringLiteral("accounts")))
            scenario[QStringLiteral("accounts")] = m_accounts;
        m_server.writeScenario(scenario);
    }
    // The accounts of every scenario that names none of its own, from now on.
    void setAccounts(const QList<QPair<QString, QString>>& accounts) {
        m_accounts = QJsonArray();
        for (const auto& account : accounts)
            m_accounts.append(QJsonObject{{QStringLiteral("email"), account.first},
                                          {QStringLiteral("password"), account.second}});
        setScenario(m_lastScenario);
    }
    // One cmd's behaviour ("result", "payload", "delay", "noAnswer", "wrongRoot", …).
    void setCommand(const QString& cmd, const QJsonObject& behaviour) {
        m_scenario[cmd] = behaviour;
        setScenario(m_scenario);
    }

    QList<QJsonObject> requests() const { return m_server.requests(); }
    void clearRequests() { m_server.clearRequests(); }
    // The client events (raised errors send theirs on their own), or all the other requests.
    QList<QJsonObject> requestsOfKind(bool clientEvents) const {
        QList<QJsonObject> result;
        for (const QJsonObject& r : requests()) {
            if (fields(r).contains(QStringLiteral("cmd=notifyClientEvent")) == clientEvents)
                result << r;
        }
        return result;
    }

    // "name=value" of every field of a request, in order, as the server decoded them.
    static QStringList fields(const QJsonObject& request) {
        QStringList result;
        for (const QJsonValue& field : request.value(QStringLiteral("fields")).toArray())
            result << field.toArray().at(0).toString() + QLatin1Char('=') + field.toArray().at(1).toString();
        return result;
    }
    // What field answers for a field the request does not carry.
    static inline const QString kAbsentField = QStringLiteral("<absent>");
    // The value of the request's last field of that name, or kAbsentField.
    static QString field(const QJsonObject& request, const QString& name) {
        QString value = kAbsentField;
        for (const QString& entry : fields(request)) {
            if (entry.startsWith(name + QLatin1Char('=')))
                value = entry.mid(name.size() + 1);
        }
        return value;
    }
    // The cmd of every request but the client events, in order.
    QStringList commands() const {
        QStringList result;
        for (const QJsonObject& r : requestsOfKind(false))
            result << field(r, QStringLiteral("cmd"));
        return result;
    }
    static QStringList fieldNames(const QJsonObject& request) {
        QStringList result;
        for (const QJsonValue& field : request.value(QStringLiteral("fields")).toArray())
            result << field.toArray().at(0).toString();
        return result;
    }
    static QString header(const QJsonObject& request, const QString& name) {
        for (const QJsonValue& h : request.value(QStringLiteral("headers")).toArray()) {
            if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                return h.toArray().at(1).toString();
        }
        return QString();
    }

private:
    ScriptedServerProcess m_server;
    bool m_protocolErrorsExpected = false;
    QJsonArray m_accounts{
        QJsonObject{{QStringLiteral("email"), kTestEmail}, {QStringLiteral("password"), kTestPassword}}};
    QJsonObject m_lastScenario;
    QJsonObject m_scenario;
};

} // namespace ZorivanLorix
