#pragma once
// A stand-in server script of tests/fakes run by the test's python on a loopback port it picks itself,
// with its scenario (read again at every request) and its request log, one JSON object a line, in a
// temporary folder of its own. The process ends with the object at the latest.

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace ZorivanLorix {

class ScriptedServerProcess {
public:
    ScriptedServerProcess() = default;
    ~ScriptedServerProcess() { stop(); }
    ScriptedServerProcess(const ScriptedServerProcess&) = delete;
    ScriptedServerProcess& operator=(const ScriptedServerProcess&) = delete;

    // Starts tests/fakes/<script> with the log and scenario of the folder, and the further arguments;
    // the port is known once the script has printed it.
    void start(const QString& script, const QStringList& moreArguments = {}) {
        m_process.setProgram(QStringLiteral(LORIX_PYTHON));
        m_process.setArguments(QStringList{QStringLiteral(LORIX_SOURCE_DIR "/tests/fakes/") + script,
                                           QStringLiteral("--log"), path(QStringLiteral("requests.jsonl")),
                                           QStringLiteral("--scenario"),
                                           path(QStringLiteral("scenario.json"))} +
                               moreArguments);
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
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    int port() const { return m_port; }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    void writeScenario(const QJsonObject& scenario) const {
        // A new file each time, so its change time changes even within one clock tick.
        const QString target = path(QStringLiteral("scenario.json"));
        const QString temporary = target + QStringLiteral(".new");
        QFile file(temporary);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(scenario).toJson());
        file.close();
        QFile::remove(target);
        QFile::rename(temporary, target);
    }

    // The requests the script has logged, oldest first.
    QList<QJsonObject> requests() const {
        QList<QJsonObject> result;
        QFile file(path(QStringLiteral("requests.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                result.append(QJsonDocument::fromJson(line).object());
        }
        return result;
    }
    void clearRequests() const { QFile::remove(path(QStringLiteral("requests.jsonl"))); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace ZorivanLorix
