#pragma once
// The real Lorix program on the journey's X server: its start in a settings tree, its GUI log
// (the page log tells where it stands), keyboard and mouse through xdotool, and the stand-in server's
// requests by cmd. Every wait has a generous deadline and ends on a condition, never on a pause.

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {

inline constexpr int kProgramPatienceMs = 120000;

inline bool pollUntil(const std::function<bool()>& condition, int timeoutMs = kProgramPatienceMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The processes besides this one whose environment holds HOME=home, each as "<id> <name>": what the
// programs a test started in that home (and the back ends they started) leave running.
inline QStringList processesWithHome(const QString& home) {
    QStringList found;
    const QByteArray mark = '\0' + ("HOME=" + home.toLocal8Bit()) + '\0';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number || id == QCoreApplication::applicationPid())
            continue;
        QFile environment(QStringLiteral("/proc/") + entry + QStringLiteral("/environ"));
        if (!environment.open(QIODevice::ReadOnly) || !('\0' + environment.readAll()).contains(mark))
            continue;
        QFile name(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
        name.open(QIODevice::ReadOnly);
        found << entry + QLatin1Char(' ') + QString::fromLocal8Bit(name.readAll()).trimmed();
    }
    return found;
}

// Ends what processesWithHome finds: a program a test ended by a signal, or a failed test, leaves no back
// end behind that goes on working in the test's folders.
inline void endProcessesWithHome(const QString& home) {
    for (const QString& process : processesWithHome(home))
        ::kill(pid_t(process.section(QLatin1Char(' '), 0, 0).toLongLong()), SIGKILL);
}

// Other programs named Lorix on this machine (another test's, a demo) are none of the simulated
// machine's: the program started in the tree never takes them for a first copy of itself.
inline void ignoreOtherPrograms(const SettingsTestTree& tree) {
    QByteArray sim = tree.read(QStringLiteral("sim/sim.xml"));
    sim.replace("<platform>", "<platform realProcesses=\"false\">");
    tree.write(QStringLiteral("sim/sim.xml"), sim);
}

// One run of build/bin/Lorix in the tree (LORIX_PROGRAM_DIR and the user's folders come from the
// tree's environment), shown on the journey's X server.
class Program {
public:
    Program(const SettingsTestTree& tree, const QString& display, const QStringList& arguments = {})
        : Program(tree.path(QStringLiteral("config")), display, arguments) {}
    // A run whose environment is this process's own (and `extra`); its GUI logs are found under logFolder.
    Program(const QString& logFolder, const QString& display, const QStringList& arguments = {},
            const QProcessEnvironment& extra = QProcessEnvironment())
        : m_logFolder(logFolder), m_display(display), m_started(logStamp(QDateTime::currentDateTime())) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), arguments);
        m_process.waitForStarted(30000);
        m_id = m_process.processId();
    }
    ~Program() {
        m_process.terminate();
        if (!m_process.waitForFinished(15000))
            m_process.kill();
        m_process.waitForFinished(15000);
    }

    // The GUI logs of the run's folder.
    QStringList logFiles() const {
        QStringList files;
        QDirIterator logs(m_logFolder, {QStringLiteral("Lorix_*.xml")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext())
            files << logs.next();
        return files;
    }
    // What this run has logged, in the order written (its first file, then its continuations). A file is
    // the run's when it says so: its root names the run's process, and its first entry is no older than
    // the run (a process id comes round again, but not within the second a run started in). Whatever
    // names the files have, and whichever existed before.
    QByteArray log() const {
        QByteArray text;
        for (const QString& path : ownLogFiles())
            text += wholeLog(path);
        return text;
    }
    // The texts of this run's log entries, in order.
    QStringList entries() const {
        QStringList texts;
        for (const QString& path : ownLogFiles()) {
            QDomDocument document;
            if (!document.setContent(wholeLog(path)))
                continue;
            for (QDomElement entry = document.documentElement().firstChildElement(); !entry.isNull();
                 entry = entry.nextSiblingElement())
                texts << entry.text();
        }
        return texts;
    }
    QString lastEntry() const {
        const QStringList all = entries();
        return all.isEmpty() ? QString() : all.last();
    }
    // The GUI log's form of a time: its entries' names, and its files' stamp.
    static QString logStamp(const QDateTime& time) {
        return time.toString(QStringLiteral("_yyyy_MM_dd_HH_mm_ss"));
    }
    // A read while the program's log thread writes an entry over the closing tag may find it half there.
    // Read again until the document is whole (its root closed on the last line); at worst the longest
    // read is taken.
    static QByteArray wholeLog(const QString& path) {
        QByteArray longest;
        for (int attempt = 0; attempt < 200; ++attempt) {
            QFile file(path);
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            const QByteArray lastLine = text.trimmed().mid(text.trimmed().lastIndexOf('\n') + 1);
            if (text.endsWith('\n') && lastLine.startsWith("</"))
                return text;
            if (text.size() > longest.size())
                longest = text;
        }
        return longest;
    }
    int count(const QByteArray& line) const { return log().count(line); }
    // Waits until the log holds `line` more than `before` times.
    bool waitForLog(const QByteArray& line, int before = 0, int timeoutMs = kProgramPatienceMs) const {
        return pollUntil([&] { return count(line) > before || m_process.state() == QProcess::NotRunning; },
                         timeoutMs) &&
               count(line) > before;
    }

    // xdotool on the test's X server; its output.
    // The screen, or the part of it `area` names, saved as a picture.
    void grab(const QString& path, const QRect& area) const {
        QStringList arguments{QStringLiteral("-window"), QStringLiteral("root")};
        if (!area.isEmpty())
            arguments << QStringLiteral("-crop")
                      << QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())
                      << QStringLiteral("+repage");
        runOnDisplay(QStringLiteral("import"), arguments << path);
    }
    QByteArray xdotool(const QStringList& arguments, bool* ok = nullptr) const {
        return runOnDisplay(QStringLiteral("xdotool"), arguments, ok);
    }
    // Where a window lies on the screen (empty when it is gone).
    QRect windowGeometry(const QString& window) const {
        const QByteArray geometry = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QRect rect;
        for (const QByteArray& line : geometry.split('\n')) {
            const int equals = line.indexOf('=');
            const QByteArray name = line.left(equals);
            const int value = line.mid(equals + 1).toInt();
            if (name == "X")
                rect.moveLeft(value);
            else if (name == "Y")
                rect.moveTop(value);
            else if (name == "WIDTH")
                rect.setWidth(value);
            else if (name == "HEIGHT")
                rect.setHeight(value);
        }
        return rect;
    }
    // The program's main window: its mapped window of the normal type titled "Lorix" (empty while none
    // shows). Its start-up picture bears the same title, and shows before the main window does.
    QString mainWindowId() const {
        if (!running())
            return QString();
        return QString::fromLatin1(x11Helper(QStringLiteral("main_window.py"),
                                             {QString::number(m_id), QStringLiteral("Lorix")})
                                       .trimmed());
    }
    // Gives the keyboard to the program's main window.
    bool focusMainWindow() const {
        const QString window = mainWindowId();
        if (window.isEmpty())
            return false;
        bool ok = false;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &ok);
        return ok;
    }
    // A picture of the whole screen, for whoever looks into a failed run.
    void screenshot(const QString& path) const { grab(path, QRect()); }
    // A picture of the main window as it shows, with a dialog over it where one is open.
    void mainWindowScreenshot(const QString& path) const {
        const QString window = mainWindowId();
        const QRect rect = window.isEmpty() ? QRect() : windowGeometry(window);
        grab(path, rect);
    }
    // A left click at a point of the main window, in the window's own coordinates.
    bool clickAt(int x, int y) const {
        const QString window = mainWindowId();
        if (window.isEmpty())
            return false;
        bool ok = false;
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                &ok);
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
    qint64 processId() const { return m_id; }
    // Asks the main window to close, as a window manager's close button does.
    bool requestClose() const {
        const QString window = mainWindowId();
        if (window.isEmpty())
            return false;
        bool ok = false;
        x11Helper(QStringLiteral("close_window.py"), {window}, &ok);
        return ok;
    }
    // Waits for the program's end; its exit code, or -1 when it did not end normally in time.
    int waitForExit(int timeoutMs = kProgramPatienceMs) {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    // A tool on the test's X server; its output, and in `ok` whether it ended with exit status 0.
    QByteArray runOnDisplay(const QString& program, const QStringList& arguments, bool* ok = nullptr) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        const bool done =
            tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (ok)
            *ok = done;
        return tool.readAllStandardOutput();
    }
    // One of the X helpers beside this file (tests/support/gui/*.py).
    QByteArray x11Helper(const QString& script, const QStringList& arguments, bool* ok = nullptr) const {
        return runOnDisplay(QStringLiteral(LORIX_PYTHON),
                            QStringList{QStringLiteral(LORIX_SOURCE_DIR "/tests/support/gui/") + script} + arguments,
                            ok);
    }
    // This run's GUI log files (see log()): the first, then its continuations.
    QStringList ownLogFiles() const {
        QStringList own;
        for (const QString& path : logFiles()) {
            // A file is placed whole: its beginning tells whose it is.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && isOwnLog(file.read(1024)))
                own << path;
        }
        // The first file's name is the shortest; its continuations add _2, _3, … to it.
        std::sort(own.begin(), own.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        return own;
    }
    // Whether a GUI log that begins with `text` is one this run wrote (see log()).
    bool isOwnLog(const QByteArray& text) const {
        static const QRegularExpression head(QStringLiteral("<Lorix [^>]*\\bprocess=\"(\\d+)\"[^>]*>\\s*<(_[0-9_]+)>"));
        const QRegularExpressionMatch match = head.match(QString::fromUtf8(text));
        return match.hasMatch() && match.captured(1).toLongLong() == m_id && match.captured(2) >= m_started;
    }

    QString m_logFolder;
    QString m_display;
    // The run's second as the GUI log writes it: none of its files has an older first entry.
    QString m_started;
    qint64 m_id = 0; // the run's process
    QProcess m_process;
};

// The requests of one cmd, in order.
inline QList<QJsonObject> requestsOf(const AccountServerFixture& server, const QString& cmd) {
    QList<QJsonObject> result;
    for (const QJsonObject& request : server.requests()) {
        if (AccountServerFixture::field(request, QStringLiteral("cmd")) == cmd)
            result << request;
    }
    return result;
}

inline QString credentials(const QJsonObject& request) {
    return AccountServerFixture::field(request, QStringLiteral("email")) + QLatin1Char('|') +
           AccountServerFixture::field(request, QStringLiteral("password"));
}

} // namespace ZorivanLorix
