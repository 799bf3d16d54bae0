// The query manager's client event reports: sent one at a time on a line of their own, nobody waiting for
// them, each within a short limit of its own; a query started meanwhile goes out once the line is empty.
#include <QNetworkAccessManager>

#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ServerFlow.h"
#include "gui/server/QueryManager.h"

namespace ZorivanLorix {

namespace {
// A report's whole life. Nobody waits for it, but a query started meanwhile goes out only after it: the
// report must never hold the flow for long.
const int kReportMilliseconds = 10000;
} // namespace

void QueryManager::reportClientEvent(const QMap<QString, QString>& event) {
    const QString code = event.value(kResultCode);
    if (m_busy) {
        log(QStringLiteral("Client event not sent (another query runs): ") + code);
        return;
    }
    m_queryName = serverQueryName(NOTIFY_CLIENT_EVENT);
    const Request request = requestOf(NOTIFY_CLIENT_EVENT, parametersOf(NOTIFY_CLIENT_EVENT, event));
    if (!ServerFlow::takeEventTurn(request.address)) {
        log(QStringLiteral("Client event not sent (its server did not answer in time in this flow): ") +
            code);
        return;
    }
    m_reports.append(request);
    if (!m_report)
        sendReport();
}

void QueryManager::sendReport() {
    m_reportNetwork = new QNetworkAccessManager(this);
    m_report = transmit(*m_reportNetwork, m_reports.takeFirst());
    connect(
        m_report, &QNetworkReply::readyRead, this,
        [this] {
            if (m_report && !appendWithinCap(*m_report, m_reportBuffer, kServerAnswerCap))
                log(QStringLiteral("Client event answer larger than ") + QString::number(kServerAnswerCap) +
                    QStringLiteral(" bytes"));
        },
        Qt::QueuedConnection);
    connect(m_report, &QNetworkReply::finished, this, &QueryManager::reportFinished, Qt::QueuedConnection);
    m_reportDeadline.start(kReportMilliseconds);
}

void QueryManager::reportTimeout() {
    if (!m_report)
        return;
    log(QStringLiteral("Client event not answered within ") +
        QString::number(m_reportDeadline.milliseconds()) + QStringLiteral(" ms"));
    m_report->abort(); // its finished signal ends it
}

void QueryManager::reportFinished() {
    m_reportDeadline.stop();
    const QString networkError = endReply(m_report, m_reportNetwork, m_reportBuffer);
    // Read off the GUI thread as a query's answer is, and only logged.
    const QByteArray answer = m_reportBuffer;
    m_reportBuffer.clear();
    readOffThread(answer, NOTIFY_CLIENT_EVENT, [this, answer, networkError](const ReadAnswer& read) {
        reportAnswerRead(read, answer, networkError);
    });
    // What was started meanwhile goes out in the order it came.
    if (!m_reports.isEmpty())
        sendReport();
    else if (m_waitsForReport)
        sendQuery();
}

bool QueryManager::isIdle() const {
    return !m_busy && !m_report && m_reports.isEmpty() && m_answerReaders.isEmpty();
}

} // namespace ZorivanLorix
