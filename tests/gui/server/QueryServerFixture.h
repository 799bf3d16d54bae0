#pragma once
// A query manager talking to the stand-in account server, with the settings, device and account a
// test sets, registered as the program's server client (so raised errors send their events too).

#include <gtest/gtest.h>

#include <QJsonObject>
#include <functional>
#include <memory>

#include "gui/errors/Exceptions.h"
#include "gui/server/AccountManager.h"
#include "gui/server/QueryManager.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {

class QueryServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        server.setAccounts({{QStringLiteral("a+b@x.de"), QStringLiteral("p&w")},
                            {QStringLiteral("e@x.de"), QStringLiteral("pw")},
                            {QStringLiteral("e@x.de"), QStringLiteral("Secret&1")},
                            {QStringLiteral("u@x.de"), QStringLiteral("pw")},
                            {QStringLiteral("u+1@x.de"), QStringLiteral("pw")}});
        settings.urls.clientInterface = server.clientAddress();
        settings.urls.siteQuery = server.siteQueryAddress();
        settings.urls.contentCardPath = QStringLiteral("/cards/p1");
        DeviceSoftwareRecord& software = devices.device.software;
        software.brand = QStringLiteral("ZORIVAN");
        software.platform = QStringLiteral("P5");
        software.version = QStringLiteral("7.6.0");
        software.deviceUID = QStringLiteral("UID-1");
        software.hardwareID = QStringLiteral("HW 1");
        software.gts = QStringLiteral("1234");
        devices.registration.id = QStringLiteral("R1");
        devices.registration.name = QStringLiteral("My car");
        manager.reset(new QueryManager(&settings));
        accounts.reset(new AccountManager(manager.get()));
        manager->init(&devices, accounts.get());
        m_before = IQueryManager::registered();
        IQueryManager::registerInstance(manager.get());
        // Signed in as the account every query carries; the login's own request is not the test's.
        ASSERT_EQ(accounts->login(QStringLiteral("a+b@x.de"), QStringLiteral("p&w"), false), 0);
        server.clearRequests();
    }
    // The program's own query manager, where a test program has one, is registered again.
    void TearDown() override { IQueryManager::registerInstance(m_before); }

    // Starts with `start` and waits for the answer; false when the start was refused.
    bool run(const std::function<bool(QueryManager&)>& start) {
        QueryManager& m = *manager;
        return startQueryAndWait(m, [&m, &start]() { return start(m); });
    }
    bool run(ServerQueryType type, const QMap<QString, QString>& extra = {}) {
        return run([type, extra](QueryManager& m) { return m.startQuery(type, extra); });
    }
    // The requests other than client events (which raised errors send on their own).
    QList<QJsonObject> queries() const { return server.requestsOfKind(false); }
    QList<QJsonObject> events() const { return server.requestsOfKind(true); }

    AccountServerFixture server;
    RecordingLogScope log;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    std::unique_ptr<QueryManager> manager;
    std::unique_ptr<AccountManager> accounts;

private:
    IQueryManager* m_before = nullptr;
};

} // namespace ZorivanLorix
