// Which requests a failure by time concerns: the same server (scheme, host and port, whatever the path
// or the letters' case) in the same flow, and of the server's events only the first after the failure.
#include <gtest/gtest.h>

#include <QUrl>

#include "gui/core/ServerFlow.h"

namespace ZorivanLorix {
namespace {

TEST(ServerFlowTest, AFailureByTimeConcernsItsServerForTheRestOfItsFlow) {
    ServerFlow::begin();
    const QUrl failed(QStringLiteral("http://127.0.0.1:8080/upd/api/client"));
    ServerFlow::failedByTime(failed, ServerFlow::current());
    const struct {
        const char* address;
        bool gone;
    } rows[] = {
        {"http://127.0.0.1:8080/resolveSite?locale=en_GB", true},
        {"HTTP://127.0.0.1:8080/files/banner.png", true},
        {"http://127.0.0.1:8081/upd/api/client", false},
        {"https://127.0.0.1:8080/upd/api/client", false},
        {"http://localhost:8080/upd/api/client", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ServerFlow::isGone(QUrl(QLatin1String(row.address))), row.gone) << row.address;

    // The port a scheme implies is the server's port.
    ServerFlow::failedByTime(QUrl(QStringLiteral("https://Account.example.com/api")), ServerFlow::current());
    EXPECT_TRUE(ServerFlow::isGone(QUrl(QStringLiteral("https://account.example.com:443/site"))));

    // The server hears of it once: the first event goes, the later ones do not; another server's do.
    EXPECT_TRUE(ServerFlow::takeEventTurn(failed));
    EXPECT_FALSE(ServerFlow::takeEventTurn(failed));
    EXPECT_TRUE(ServerFlow::takeEventTurn(QUrl(QStringLiteral("http://127.0.0.1:8081/upd/api/client"))));

    // The next flow asks again.
    ServerFlow::begin();
    EXPECT_FALSE(ServerFlow::isGone(failed));
    EXPECT_TRUE(ServerFlow::takeEventTurn(failed));
}

TEST(ServerFlowTest, ARequestThatOutlivedItsFlowConcernsNoOther) {
    ServerFlow::begin();
    const int sent = ServerFlow::current();
    ServerFlow::begin();
    const QUrl server(QStringLiteral("http://127.0.0.1:8080/upd/api/client"));
    ServerFlow::failedByTime(server, sent);
    EXPECT_FALSE(ServerFlow::isGone(server));
}

} // namespace
} // namespace ZorivanLorix
