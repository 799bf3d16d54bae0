#pragma once
// One run of the stand-in web account services (tests/fakes/google_services.py) for a test: sign-in,
// contacts feed and geocoding on one loopback port, with the scenario and the request log in a
// temporary folder. A request the stand-in found against the protocol fails the test when the fixture
// ends.

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ZorivanLorix {

class GoogleServicesFixture {
public:
    GoogleServicesFixture() {
        setScenario(QJsonObject());
        m_process.setProgram(QStringLiteral(LORIX_PYTHON));
        m_process.setArguments({QStringLiteral(LORIX_SOURCE_DIR "/tests/fakes/google_services.py"),
                                QStringLiteral("--log"), path(QStringLiteral("requests.jsonl")),
                                QStringLiteral("--scenario"), path(QStringLiteral("scenario.json"))});
        m_process.start();
        // The interpreter can take seconds to start on a loaded machine; the wait ends with the port line.
        QDeadlineTimer deadline(60000);
        if (m_process.waitForStarted(60000)) {
            while (!m_process.canReadLine() && !deadline.hasExpired() &&
                   m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~GoogleServicesFixture() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
        for (const QJsonObject& r : requests()) {
            if (r.contains(QStringLiteral("protocolError")))
                ADD_FAILURE() << "the stand-in services found a protocol error: "
                              << r.value(QStringLiteral("protocolError")).toString().toStdString();
        }
    }

    static inline const QString kEmail = QStringLiteral("anna@example.com");
    static inline const QString kPassword = QStringLiteral("s3cr3t-Pw");

    bool running() const { return m_port > 0; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    void setScenario(const QJsonObject& scenario) {
        const QString target = path(QStringLiteral("scenario.json"));
        const QString temporary = target + QStringLiteral(".new");
        QFile file(temporary);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(scenario).toJson());
        file.close();
        QFile::remove(target);
        QFile::rename(temporary, target);
    }

    QList<QJsonObject> requests() const {
        QList<QJsonObject> result;
        QFile file(m_dir.filePath(QStringLiteral("requests.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                result.append(QJsonDocument::fromJson(line).object());
        }
        return result;
    }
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
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace ZorivanLorix
