#pragma once
// The real Lorix program on a private X server, for the tests that drive it as a user would: the X
// server of the test's own, one run of build/bin/Lorix in a program tree, its page log (the detailed GUI
// log of the tree's app.xml) and xdotool on that server. Every wait has a generous deadline.

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>

#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {
namespace onscreen {

constexpr int kPatienceMs = 120000;

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// An X server of the test's own on the first free display.
class XServer {
public:
    XServer() {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        if (!m_process.waitForStarted(30000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        const QByteArray number = m_process.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// One run of build/bin/Lorix in the tree (LORIX_PROGRAM_DIR and the user's folders come from the
// tree's environment), shown on the test's X server.
class Program {
public:
    Program(const SettingsTestTree& tree, const QString& display, const QStringList& arguments = {})
        : m_tree(tree), m_display(display), m_earlierLogs(logFiles()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), arguments);
        m_process.waitForStarted(30000);
    }
    ~Program() {
        m_process.terminate();
        if (!m_process.waitForFinished(15000))
            m_process.kill();
        m_process.waitForFinished(15000);
    }

    // The GUI logs of the tree.
    QStringList logFiles() const {
        QStringList files;
        QDirIterator logs(m_tree.path(QStringLiteral("config")), {QStringLiteral("Lorix_*.xml")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext())
            files << logs.next();
        return files;
    }
    // What this run has logged (an earlier run's log is not this one's).
    QByteArray log() const {
        QByteArray text;
        for (const QString& path : logFiles()) {
            QFile file(path);
            if (!m_earlierLogs.contains(path) && file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    }
    int count(const QByteArray& line) const { return log().count(line); }
    // Waits until the log holds `line` more than `before` times.
    bool waitForLog(const QByteArray& line, int before = 0, int timeoutMs = kPatienceMs) const {
        return waitUntil([&] { return count(line) > before || m_process.state() == QProcess::NotRunning; },
                         timeoutMs) &&
               count(line) > before;
    }

    // xdotool on the test's X server; its output.
    QByteArray xdotool(const QStringList& arguments, bool* ok = nullptr) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        const bool done =
            tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (ok)
            *ok = done;
        return tool.readAllStandardOutput();
    }
    // A click at a point of the main window (its own coordinates), wherever the window stands.
    bool clickInMainWindow(int x, int y) const {
        if (m_mainWindow.isEmpty() && !focusMainWindow())
            return false;
        bool ok = false;
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), m_mainWindow,
                 QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                &ok);
        return ok;
    }
    // Gives the keyboard to the program's main window (the largest of its visible windows).
    bool focusMainWindow() const {
        bool ok = false;
        const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(m_process.processId())},
                                       &ok);
        QString best;
        long bestArea = 0;
        for (const QByteArray& id : ids.split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const QByteArray geometry =
                xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                         QString::fromLatin1(id.trimmed())});
            long width = 0;
            long height = 0;
            for (const QByteArray& line : geometry.split('\n')) {
                if (line.startsWith("WIDTH="))
                    width = line.mid(6).toLong();
                if (line.startsWith("HEIGHT="))
                    height = line.mid(7).toLong();
            }
            if (width * height > bestArea) {
                bestArea = width * height;
                best = QString::fromLatin1(id.trimmed());
            }
        }
        if (best.isEmpty())
            return false;
        m_mainWindow = best;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), best}, &ok);
        return ok;
    }
    bool type(const QString& text) const {
        bool ok = false;
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, &ok);
        return ok;
    }
    // Keys by their X names, separated by blanks ("Tab space Return").
    bool key(const QString& names) const {
        bool ok = false;
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
                    names.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                &ok);
        return ok;
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    const SettingsTestTree& m_tree;
    QString m_display;
    QStringList m_earlierLogs;
    QProcess m_process;
    mutable QString m_mainWindow;
};

} // namespace onscreen
} // namespace ZorivanLorix
