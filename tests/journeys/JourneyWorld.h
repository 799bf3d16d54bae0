#pragma once
// One journey's world: the demo world of scripts/demo-env.sh (demo_prepare) laid out in a folder of its
// own, with its stand-in servers started through the test harness on free ports (the account server with
// its scenario and request log, the package server it names, the web account services), and the
// environment demo_prepare exports taken over by this process, so the programs it starts run in the
// world. The journey acts as a user only: X input on the program's window and the page log.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sys/mman.h>

#include "platform/Platform.h"
#include "tests/harness/FakeServer.h"
#include "tests/harness/TestIsolation.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/RealLorixProgram.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {

class JourneyWorld {
public:
    JourneyWorld() {
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("LORIX_KEEP_JOURNEY"));
        QDir().mkpath(path(QStringLiteral("server/files")));
        QDir().mkpath(path(QStringLiteral("server/packages")));
        QFile::copy(QStringLiteral(LORIX_SOURCE_DIR "/examples/demo-scenario.json"),
                    path(QStringLiteral("server/scenario.json")));
        QFile::copy(QStringLiteral(LORIX_SOURCE_DIR "/examples/demo-contacts.json"),
                    path(QStringLiteral("server/contacts.json")));
        m_packages.start("package_server.py",
                         {"--root", native("server/packages"), "--log", native("server/package-requests.jsonl")});
        m_account.start("account_server.py",
                        {"--scenario", native("server/scenario.json"), "--files", native("server/files"), "--log",
                         native("server/requests.jsonl"), "--package-base", m_packages.address("")});
        m_contacts.start("google_services.py", {"--scenario", native("server/contacts.json"), "--log",
                                                native("server/contacts-requests.jsonl")});
        if (m_packages.port() <= 0 || m_account.port() <= 0 || m_contacts.port() <= 0)
            return;
        if (!startUploads())
            return;
        m_ready = prepare();
    }

    // Whatever still runs in the world when the journey is over (its verdict is made) goes with it, and so
    // does a segment a program ended by a signal left.
    ~JourneyWorld() {
        endProcessesWithHome(home());
        ::shm_unlink(platform::segmentObjectName("ZORIVANLorix_tmp").c_str());
    }

    bool ready() const { return m_ready; }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString home() const { return path(QStringLiteral("home")); }
    // Where the programs keep their settings and GUI logs.
    QString settingsFolder() const { return path(QStringLiteral("home/.config/ZORIVAN Lorix")); }
    QString userSettingsPath() const { return settingsFolder() + QStringLiteral("/usersettings.xml"); }
    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The home as nobody has started the program in it yet.
    void emptyHome() {
        QFile::remove(userSettingsPath());
        QDir(path(QStringLiteral("home/.local/share/ZORIVAN Lorix"))).removeRecursively();
    }

    // The account the program keeps after a sign-in with "save" (the passwords stay in usersettings.xml
    // in this world), with which it signs in at its start.
    void saveAccount(const QString& email, const QString& password) {
        const QByteArray settings = withSavedAccount(read(userSettingsPath()), email, password);
        QFile file(userSettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(settings) == settings.size());
    }

    // The account server's requests in order; the cmd of each (the path of one without a cmd).
    QList<QJsonObject> requests(const QString& log = QStringLiteral("server/requests.jsonl")) const {
        QList<QJsonObject> result;
        for (const QByteArray& line : read(path(log)).split('\n')) {
            if (!line.trimmed().isEmpty())
                result << QJsonDocument::fromJson(line).object();
        }
        return result;
    }
    static QString field(const QJsonObject& request, const QString& name) {
        for (const QJsonValue& pair : request.value(QStringLiteral("fields")).toArray()) {
            if (pair.toArray().at(0).toString() == name)
                return pair.toArray().at(1).toString();
        }
        return QString();
    }
    static QString nameOf(const QJsonObject& request) {
        const QString cmd = field(request, QStringLiteral("cmd"));
        return cmd.isEmpty() ? request.value(QStringLiteral("path")).toString() : cmd;
    }
    QStringList requestNames() const {
        QStringList names;
        for (const QJsonObject& request : requests())
            names << nameOf(request);
        return names;
    }
    QStringList protocolErrors() const {
        QStringList errors;
        for (const QString& log : {QStringLiteral("server/requests.jsonl"), QStringLiteral("server/contacts-requests.jsonl")}) {
            for (const QJsonObject& request : requests(log)) {
                if (request.contains(QStringLiteral("protocolError")))
                    errors << request.value(QStringLiteral("protocolError")).toString();
            }
        }
        return errors;
    }

    // The program's shared-memory segment under this journey's scope.
    QString segment() const {
        return QStringLiteral("/dev/shm") + QString::fromStdString(platform::segmentObjectName("ZORIVANLorix_tmp"));
    }
    // The processes besides this one that run with the world's home: what a journey's end leaves running.
    QStringList leftRunning() const { return processesWithHome(home()); }

    // What a person needs to see where a failed journey stopped: the last page shown, a picture of the
    // screen and the stand-ins' requests.
    void report(const Program& program, const QString& journey) const {
        QByteArray lastPage = "none";
        for (const QByteArray& line : program.log().split('\n')) {
            const int shown = line.indexOf(" shown");
            if (shown > 0)
                lastPage = line.trimmed();
        }
        const QString picture = QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys/") + journey + QStringLiteral("-failed.png");
        QDir().mkpath(QFileInfo(picture).path());
        program.screenshot(picture);
        ADD_FAILURE() << "the journey stopped on: " << lastPage.constData() << "\nscreen: " << picture.toStdString()
                      << "\naccount server: " << read(path(QStringLiteral("server/requests.jsonl"))).constData()
                      << "\npackage server: " << read(path(QStringLiteral("server/package-requests.jsonl"))).constData()
                      << "\nweb account services: "
                      << read(path(QStringLiteral("server/contacts-requests.jsonl"))).constData();
    }

private:
    std::string native(const char* relative) const { return path(QString::fromLatin1(relative)).toStdString(); }

    // demo_prepare with this world's folder and servers; its exported environment becomes this process's.
    bool prepare() {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ROOT"), QStringLiteral(LORIX_SOURCE_DIR));
        environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(LORIX_BUILD_DIR));
        environment.insert(QStringLiteral("DEMO_DIR"), m_dir.path());
        environment.insert(QStringLiteral("DEMO_PORT"), QString::number(m_account.port()));
        environment.insert(QStringLiteral("DEMO_CONTACTS_PORT"), QString::number(m_contacts.port()));
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("set -eu; source \"$ROOT/scripts/demo-env.sh\"; demo_prepare; env -0")});
        if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
            ADD_FAILURE() << "demo_prepare failed: " << shell.readAllStandardError().constData();
            return false;
        }
        const QStringList exported{QStringLiteral("LORIX_PROGRAM_DIR"), QStringLiteral("LORIX_PLATFORM"),
                                   QStringLiteral("LORIX_SECRET_STORE"), QStringLiteral("HOME"),
                                   QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                   QStringLiteral("TMP")};
        for (const QByteArray& pair : shell.readAllStandardOutput().split('\0')) {
            const int equals = pair.indexOf('=');
            if (equals > 0 && exported.contains(QString::fromLatin1(pair.left(equals))))
                qputenv(pair.left(equals).constData(), pair.mid(equals + 1));
        }
        // The journey's own segment, and no other program named Lorix on this machine (another test's, a
        // demo, one an earlier journey left) taken for a first copy of the journey's.
        qputenv("LORIX_SEGMENT_SCOPE", QByteArray::fromStdString(harness::freshSegmentScope("journey")));
        QByteArray sim = read(path(QStringLiteral("sim.xml")));
        sim.replace("<platform>", "<platform realProcesses=\"false\">");
        QFile file(path(QStringLiteral("sim.xml")));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(sim) == sim.size() &&
               qgetenv("HOME") == home().toLocal8Bit();
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/lorix-journey.XXXXXX")};
    harness::FakeServer m_packages;
    harness::FakeServer m_account;
    harness::FakeServer m_contacts;
    bool m_ready = false;

public:
    // The account server's scenario, which it reads again whenever the file changes. One the journey
    // sets keeps naming the upload server unless it answers getFtpUploadURL itself.
    QJsonObject scenario() const {
        return QJsonDocument::fromJson(read(path(QStringLiteral("server/scenario.json")))).object();
    }
    bool setScenario(QJsonObject scenario) {
        if (!scenario.contains(QStringLiteral("getFtpUploadURL")))
            scenario[QStringLiteral("getFtpUploadURL")] = QJsonObject{
                {QStringLiteral("payload"), QStringLiteral("<ftpUploadURL>%1</ftpUploadURL>").arg(uploadAddress())}};
        QSaveFile file(path(QStringLiteral("server/scenario.json")));
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(scenario).toJson()) > 0 && file.commit();
    }
    // Where the device reports go: the upload server, which keeps what it takes in server/uploads.
    QString uploadAddress() const { return QString::fromStdString(m_uploads.address("/reports")); }
    // A package of device files (path below the drive, bytes) served by the package server, with the
    // values the account server's answers give it.
    ServedPackage servePackage(const QString& id, const QString& name, const QList<QPair<QString, QByteArray>>& files) {
        return buildServedPackage(path(QStringLiteral("server/package-sources")), path(QStringLiteral("server/packages")),
                                  packageBase(), id, name, files);
    }
    // A request to the package server's control path (a held download's release, the held ones); false
    // when it was refused.
    bool packageServerControl(const QString& method, const QString& target, QByteArray* answer = nullptr) const {
        QProcess python;
        python.start(QStringLiteral(LORIX_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, urllib.request\n"
                                     "request = urllib.request.Request(sys.argv[1], method=sys.argv[2],"
                                     " data=b'' if sys.argv[2] == 'POST' else None)\n"
                                     "sys.stdout.buffer.write(urllib.request.urlopen(request, timeout=30).read())\n"),
                      packageBase() + QStringLiteral("/_control/") + target, method});
        const bool done = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
                          python.exitCode() == 0;
        if (answer)
            *answer = python.readAllStandardOutput();
        return done;
    }
    // Bytes a zip archive cannot shrink: a package's archive stays as large as its files.
    static QByteArray incompressible(int size) {
        QByteArray bytes(size, '\0');
        quint32 state = 2463534242u;
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state & 0xFF);
        }
        return bytes;
    }
    // Whether a download of that path waits at its hold.
    bool held(const QString& path) const {
        QByteArray answer;
        return packageServerControl(QStringLiteral("GET"), QStringLiteral("held"), &answer) &&
               QJsonDocument::fromJson(answer).array().contains(QJsonValue(path));
    }
    // Lets a held download of that path go on.
    bool release(const QString& path) const {
        return packageServerControl(QStringLiteral("POST"), QStringLiteral("release?path=") + path);
    }
    // The package server's address: the package addresses of a scenario start with it.
    QString packageBase() const { return QString::fromStdString(m_packages.address("")); }

    // The account server's scenario with these entries set; it reads the file again at its next request.
    void extendScenario(const QJsonObject& entries) {
        QJsonObject changed = scenario();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            changed.insert(entry.key(), entry.value());
        ASSERT_TRUE(setScenario(changed));
    }

    // One more navigation device on the simulated machine, beside the demo's: its internal memory and
    // card in folders of the world on the two drive letters, its software as `device` describes it.
    // `serial` tells it apart on USB. Its drive folders.
    QStringList addDevice(const SimulatedDevice& device, const QString& serial, QChar internal, QChar card) {
        const QStringList drives{path(QStringLiteral("device-") + serial + QStringLiteral("/internal")),
                                 path(QStringLiteral("device-") + serial + QStringLiteral("/card"))};
        installDevice(drives[0], device);
        QDir().mkpath(drives[1]);
        QByteArray sim = read(path(QStringLiteral("sim.xml")));
        // Inside the tree's root, after the devices already there; the drives (their serials made from
        // their folders) before the tree.
        sim.insert(sim.lastIndexOf("</node>"), simulatedDeviceNode(serial, internal, card).toUtf8() + '\n');
        sim.insert(sim.indexOf("<node id=\"ROOT\">"),
                   (simulatedDriveLine(internal, drives[0], QStringLiteral("NAVI"), QString(),
                                       8000000000, 5000000000) +
                    simulatedDriveLine(card, drives[1], QStringLiteral("CARD"), QString(),
                                       4000000000, 3000000000))
                       .toUtf8());
        QFile file(path(QStringLiteral("sim.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(sim) == sim.size());
        return drives;
    }

    // The user plugs the devices in again after their safe removal: the simulated machine forgets what
    // ejected them (its state beside sim.xml).
    void plugDevicesInAgain() {
        const QString state = path(QStringLiteral("sim.xml.state"));
        EXPECT_TRUE(!QFile::exists(state) || QFile::remove(state)) << state.toStdString();
    }

private:
    bool startUploads() {
        return m_uploads.start("upload_server.py", {"--root", native("server/uploads"), "--log",
                                                    native("server/upload-requests.jsonl")}) &&
               m_uploads.port() > 0 && setScenario(scenario());
    }

    harness::FakeServer m_uploads;
};

} // namespace ZorivanLorix
