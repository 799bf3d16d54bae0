// Raising a GUI error: each factory's log line and client event, the pending detail, a busy or missing
// server client, and exceptions that share an error code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/core/GuiLogger.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

// Runs the exception factories against a recording logger and a server client double, then
// compares what each raise logged, sent and returned. A raise logs through GuiLogger's current
// instance and sends its event to the server client, and log() and events() read both back from
// the doubles. The tests share the global pendingErrorDetail, which SetUp clears so that a detail
// left by one case cannot reach the next one's event. events() needs a living m_server, so once a
// test has dropped the client only log() may be used.
class ExceptionFactoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_logger.reset(new RecordingGuiLogger);
        GuiLogger::setInstance(m_logger);
        // The last case's client goes first: a new one would take it for the program's own and give it
        // back, gone, when it goes itself.
        m_server.reset();
        m_server.reset(new QueryManagerDouble);
        pendingErrorDetail.clear();
    }
    void TearDown() override {
        m_server.reset();
        GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>());
    }
    QStringList log() const { return static_cast<RecordingGuiLogger*>(m_logger.get())->entries; }
    QList<GuiEventMap> events() const { return m_server->events(); }

    boost::shared_ptr<IGuiLogger> m_logger;
    std::unique_ptr<QueryManagerDouble> m_server;
};

TEST_F(ExceptionFactoriesTest, EachFactoryLogsAndNotifiesWithItsEventKey) {
    const struct {
        const char* what;
        std::function<QString()> raise; // the code the exception carries
        const char* eventKey;           // null: no event
        const char* logLine;
    } cases[] = {
        {"device", [] { return createDeviceException("CG2001")->getErrorCode()->code; }, nullptr,
         "Device exception created: CG2001"},
        {"application", [] { return createApplicationException("CG2002", false)->getErrorCode()->code; },
         "LORIX_GUI", "Application exception created: CG2002"},
        {"server", [] { return createServerException(makeErrorCode("FS243"), false)->getErrorCode()->code; },
         "LORIX_SERVER", "Server exception created: FS243"},
        {"client", [] { return createClientException(makeErrorCode("CB1215"), false)->getErrorCode()->code; },
         "LORIX_GUI", "Client exception created: CB1215"},
        {"critical", [] { return createCriticalApplicationException("CG2008", false)->getErrorCode()->code; },
         "LORIX_GUI", "Critical application exception created: CG2008"},
        {"connection", [] { return createConnectionLostException("CG2009", false)->getErrorCode()->code; },
         "LORIX_GUI", "Connection lost exception created: CG2009"},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once and runs no TearDown between rows, so each row
        // starts afresh here. Otherwise log lines and events would pile up and the exact
        // comparisons below would fail from the second row on.
        SetUp();
        const QString code = c.raise();
        EXPECT_EQ(log(), QStringList(QString::fromLatin1(c.logLine))) << c.what;
        if (!c.eventKey) {
            EXPECT_TRUE(events().isEmpty()) << c.what;
            continue;
        }
        // An ASSERT leaves the whole test, so front() below is never reached on an empty list.
        ASSERT_EQ(events().size(), 1) << c.what;
        GuiEventMap expected;
        expected[QStringLiteral("eventKey")] = QLatin1String(c.eventKey);
        expected[QStringLiteral("resultCode")] = code;
        // Whole maps are compared, so a stray key such as fileName fails too. The server row
        // expects eventKey LORIX_SERVER and resultCode FS243.
        EXPECT_EQ(events().front(), expected) << c.what;
    }
}

TEST_F(ExceptionFactoriesTest, ThePendingDetailGoesOutOnceWithTheNextNotifyingRaise) {
    pendingErrorDetail = QStringLiteral("Could not open template file!");
    createDeviceException("CG2001");
    createApplicationException("CG2003", true); // suppressed: sends nothing, keeps the detail
    EXPECT_TRUE(events().isEmpty());
    // Suppressing the event does not suppress the log line: CG2001 and CG2003 each leave one.
    EXPECT_EQ(log().size(), 2);
    createApplicationException("CG2004", false);
    createApplicationException("CG2005", false);
    ASSERT_EQ(events().size(), 2);
    // CG2004 takes the detail along under fileName, and CG2005 straight after it finds none left.
    EXPECT_EQ(events()[0].value(QStringLiteral("fileName")), QStringLiteral("Could not open template file!"));
    EXPECT_FALSE(events()[1].contains(QStringLiteral("fileName")));
    EXPECT_TRUE(pendingErrorDetail.isEmpty());
}

TEST_F(ExceptionFactoriesTest, AnEventIsDroppedWhenTheServerClientIsBusyOrMissing) {
    m_server->refuse = true;
    // A refused event does not stop the raise: the caller still gets its exception with the code.
    EXPECT_EQ(createConnectionLostException("CG2009", false)->getErrorCode()->code, QStringLiteral("CG2009"));
    EXPECT_TRUE(events().isEmpty());
    m_server.reset();
    createApplicationException("CG2002", false);
    // The log already holds lines of the raises above, so this looks for one entry and does not
    // compare the list.
    EXPECT_TRUE(log().contains(QStringLiteral("Client event not sent (no server client): CG2002")));
}

TEST_F(ExceptionFactoriesTest, ExceptionsFromOneErrorCodeShareIt) {
    boost::shared_ptr<ErrorCode> code = makeErrorCode("CB1215");
    EXPECT_TRUE(code->parameters.empty());
    CliException first(code);
    ServerException second(code);
    first.getErrorCode()->parameters[QStringLiteral("PATH")] = QStringLiteral("/x");
    EXPECT_EQ(second.getErrorCode()->parameters.at(QStringLiteral("PATH")), QStringLiteral("/x"));
    // No common base: a catch of one class never catches another.
    try {
        // The thrown object is the boost::shared_ptr itself and handlers match on that pointer
        // type, so a handler must name the exact class.
        throw createDeviceException("CG2001");
    } catch (const boost::shared_ptr<ApplicationException>&) {
        FAIL() << "a device exception was caught as an application exception";
    } catch (const boost::shared_ptr<DeviceException>& caught) {
        EXPECT_EQ(caught->getErrorCode()->code, QStringLiteral("CG2001"));
    }
}

} // namespace
} // namespace ZorivanLorix
