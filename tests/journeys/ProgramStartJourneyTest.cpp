// The real Lorix and LorixCLI programs at their start: a second copy, the first start's settings and
// folders, the welcome page against the stand-in server, and the work-folder error of both programs when the
// user's own temp folder is not safe to use. These starts need no window of the program's (it runs
// offscreen).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/RealLorixProgram.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/ShellProgramTree.h"

namespace ZorivanLorix {
namespace {

// The user's folders (settings, logs, default work folders) lie below `temp` too, never in the real home.
QProcessEnvironment programEnvironment(const QString& temp) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMP"), temp);
    environment.insert(QStringLiteral("HOME"), temp + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), temp + QStringLiteral("/data"));
    environment.insert(QStringLiteral("LORIX_SECRET_STORE"), QStringLiteral("file"));
    environment.remove(QStringLiteral("LORIX_PLATFORM"));
    return environment;
}

// Ends a program the test started (and whatever it started) once the test has seen what it needed: the
// program itself by a signal, then what still runs in its home (a back end it had started goes on
// otherwise), and the segment the program had no chance to remove.
void endProgram(QProcess& program, const QString& home) {
    program.kill();
    program.waitForFinished(kProgramPatienceMs);
    endProcessesWithHome(home);
    ::shm_unlink(platform::segmentObjectName("ZORIVANLorix_tmp").c_str());
}

TEST(ProgramStartJourney, ASecondCopyEndsAtOnceShowingNothing) {
    QTemporaryDir temp;
    QProcess first;
    first.setProcessEnvironment(programEnvironment(temp.path()));
    first.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(first.waitForStarted(kProgramPatienceMs));
    // The first copy is up once it has made its work folder, then its segment.
    const QString segment =
        QStringLiteral("/dev/shm") + QString::fromStdString(platform::segmentObjectName("ZORIVANLorix_tmp"));
    const QDir workFolder(temp.filePath(QStringLiteral("ZORIVANLorix_tmp")));
    ASSERT_TRUE(pollUntil([&] { return workFolder.exists() && QFile::exists(segment); }));

    QTemporaryDir otherTemp;
    QProcess second;
    second.setProcessEnvironment(programEnvironment(otherTemp.path()));
    second.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(second.waitForFinished(kProgramPatienceMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().isEmpty());
    EXPECT_FALSE(QDir(otherTemp.filePath(QStringLiteral("ZORIVANLorix_tmp"))).exists()); // made nothing
    EXPECT_EQ(first.state(), QProcess::Running);

    endProgram(first, temp.path() + QStringLiteral("/home"));
}

// Runs a program with /tmp replaced by an empty private folder in which the user's own temp folder is
// a link, and no temp variable set: both programs must refuse it and report their work-folder error.
bool runWithPlantedTempLink(const QString& command, QByteArray& output, int& exitCode) {
    const QString uid = QString::number(platform::userId());
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TMP", "TMPDIR", "XDG_RUNTIME_DIR"})
        environment.remove(QLatin1String(name));
    // The program ends at its work folder, before it reads or writes anything of the user's.
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent-lorix-home"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // A build tree below /tmp (a checkout there) is mounted again at its place on the new /tmp, so the
    // programs are still found; its top folder is left out of what the tests list of /tmp.
    const QString build = QDir::cleanPath(QStringLiteral(LORIX_BIN_DIR "/.."));
    QString keep;
    if (build.startsWith(QStringLiteral("/tmp/"))) {
        keep = QStringLiteral(
                   "k=/dev/shm/lorix-keep-$$; mkdir -p \"$k\" && mount --bind '%1' \"$k\" || exit 99; "
                   "mount -t tmpfs none /tmp || exit 99; mkdir -p '%1' && mount --bind \"$k\" '%1' "
                   "|| exit 99; umount \"$k\"; rmdir \"$k\"; ")
                   .arg(build);
        environment.insert(QStringLiteral("LORIX_KEPT_TOP"), build.section(QLatin1Char('/'), 2, 2));
    } else {
        keep = QStringLiteral("mount -t tmpfs none /tmp || exit 99; ");
    }
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 keep + QStringLiteral("mkdir /tmp/elsewhere; ln -s /tmp/elsewhere /tmp/lorix-%1; %2")
                            .arg(uid, command)});
    if (!shell.waitForStarted(kProgramPatienceMs))
        return false;
    // A shell that does not end is a fault of the programs it runs, not a machine unfit for the test.
    if (!shell.waitForFinished(kProgramPatienceMs)) {
        ADD_FAILURE() << "the shell did not end: " << shell.readAll().constData();
        return false;
    }
    if (shell.exitCode() == 99)
        return false;
    output = shell.readAll();
    exitCode = shell.exitCode();
    return true;
}

TEST(ProgramStartJourney, WithoutASafeTempFolderBothProgramsReportTheirWorkFolderError) {
    QByteArray output;
    int exitCode = 0;
    // The program reports the error and then waits at its error dialog, which nobody answers here: its
    // output is read until the error's line (or its end), then the program is asked whether it still runs
    // and ended. The shell holds the pipe's reading end from the start and the rest of the output is read
    // to its end, so that whatever the program writes after that line, earlier or later, never meets a
    // pipe without a reader (which would end it by SIGPIPE before it is asked).
    if (!runWithPlantedTempLink(QStringLiteral("mkfifo /tmp/said; " LORIX_BIN_DIR
                                               "/Lorix >/tmp/said 2>&1 & p=$!; exec 3</tmp/said; "
                                               "grep -m1 CG2008 <&3; cat <&3 >/dev/null & "
                                               "kill -0 $p && echo waiting; kill -9 $p; wait"),
                                output, exitCode))
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_TRUE(output.contains("CG2008")) << output.constData();
    EXPECT_TRUE(output.trimmed().endsWith("\nwaiting")) << output.constData();

    // The back end in file mode, its document beside it in /dev/shm's neighbour: /dev is not replaced.
    const QByteArray document = "<?xml version=\"1.0\"?><CommandSequence><Command CommandName=\"GET_INFO\"/>"
                                "</CommandSequence>";
    const QString documentPath = QStringLiteral("/dev/shm/lorix-temp-test-%1.xml").arg(::getpid());
    QFile file(documentPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    const QByteArray argument = (documentPath + "|/dev/shm|/dev/shm").toUtf8().toBase64();
    ASSERT_TRUE(
        runWithPlantedTempLink(QStringLiteral(LORIX_BIN_DIR "/LorixCLI %1; echo \"exit $?\"; "
                                                            "ls -A /tmp | grep -vx \"$LORIX_KEPT_TOP\"")
                                   .arg(QString::fromLatin1(argument)),
                               output, exitCode));
    QFile::remove(documentPath);
    EXPECT_TRUE(output.contains("exit 255")) << output.constData();
    // Nothing made at the root or beside the planted link.
    EXPECT_TRUE(
        output.trimmed().endsWith(QByteArray("elsewhere\nlorix-") + QByteArray::number(platform::userId())))
        << output.constData();
    EXPECT_FALSE(QDir(QStringLiteral("/ZORIVANLorix_tmp")).exists());
}

// A first start in an empty home: the user settings with their defaults and both default work folders,
// all private; the work folder emptied at the end of the start.
TEST(ProgramStartJourney, AFirstStartWritesTheUserSettingsAndItsFolders) {
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("ZORIVANLorix_tmp/leftover"));
    QProcess program;
    program.setProcessEnvironment(programEnvironment(temp.path()));
    program.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString settings = temp.filePath(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"));
    const QString leftover = temp.filePath(QStringLiteral("ZORIVANLorix_tmp/leftover"));
    EXPECT_TRUE(pollUntil([&] { return QFile::exists(settings) && !QFile::exists(leftover); }));
    endProgram(program, temp.path() + QStringLiteral("/home"));

    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char* expected :
         {"<code>1</code>", "<language>1</language>", "<country>GB</country>", "<currency>EUR</currency>",
          "<askOnExit>true</askOnExit>", "<checkFileHash>always</checkFileHash>"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    EXPECT_EQ(fileMode(settings), 0600u);
    EXPECT_EQ(fileMode(temp.filePath(QStringLiteral("config/ZORIVAN Lorix"))), 0700u);
    EXPECT_TRUE(QDir(temp.filePath(QStringLiteral("data/ZORIVAN Lorix/Temp"))).exists());
    EXPECT_TRUE(QDir(temp.filePath(QStringLiteral("data/ZORIVAN Lorix/Backup"))).exists());
    EXPECT_FALSE(QFile::exists(leftover));
    // The compiled-in configuration keeps the log off.
    EXPECT_FALSE(QDir(temp.filePath(QStringLiteral("config/ZORIVAN Lorix/logs"))).exists());
}

TEST(ProgramStartJourney, TheProgramReachesItsWelcomePageAgainstTheStandInServer) {
    SettingsTestTree tree;
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("103"));
    fillProgramTree(tree, server.port());
    // A desktop as large as a user's, so the window opens at its designed size.
    tree.write(QStringLiteral("screen.json"),
               "{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 800}]}");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(); // the tree's variables
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + tree.path(QStringLiteral("screen.json")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(program.waitForStarted());

    const QDir logs(tree.path(QStringLiteral("config/ZORIVAN Lorix/logs")));
    const auto shown = [&] {
        for (const QString& name : logs.entryList({QStringLiteral("Lorix_*.xml")}, QDir::Files)) {
            if (tree.read(logs.filePath(name)).contains("ZorivanLorix::WelcomeView shown"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pollUntil([&] { return shown() || program.state() != QProcess::Running; }) && shown())
        << program.readAll().constData();
    EXPECT_EQ(program.state(), QProcess::Running);
    endProgram(program, tree.path(QStringLiteral("home")));
}

} // namespace
} // namespace ZorivanLorix
