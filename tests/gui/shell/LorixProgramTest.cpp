// The real Lorix and LorixCLI programs: a second copy, the English translation, and the work-folder
// error of both programs when the user's own temp folder is not safe to use.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QApplication>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <unistd.h>

#include "gui/shell/LorixSplash.h"
#include "gui/shell/UserInteractionManager.h"
#include "platform/Platform.h"
#include "tests/support/gui/SettingsTestTree.h"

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

TEST(LorixProgramTest, ASecondCopyEndsAtOnceShowingNothing) {
    QTemporaryDir temp;
    QProcess first;
    first.setProcessEnvironment(programEnvironment(temp.path()));
    first.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy is up once it has made its work folder, then its segment.
    const QString segment =
        QStringLiteral("/dev/shm") + QString::fromStdString(platform::segmentObjectName("ZORIVANLorix_tmp"));
    const QDir workFolder(temp.filePath(QStringLiteral("ZORIVANLorix_tmp")));
    for (int i = 0; i < 200 && !(workFolder.exists() && QFile::exists(segment)); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(workFolder.exists());
    ASSERT_TRUE(QFile::exists(segment));

    QTemporaryDir otherTemp;
    QProcess second;
    second.setProcessEnvironment(programEnvironment(otherTemp.path()));
    second.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().isEmpty());
    EXPECT_FALSE(QDir(otherTemp.filePath(QStringLiteral("ZORIVANLorix_tmp"))).exists()); // made nothing
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    first.waitForFinished(5000);
    first.kill();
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
        keep = QStringLiteral("k=/dev/shm/lorix-keep-$$; mkdir -p \"$k\" && mount --bind '%1' \"$k\" || exit 99; "
                              "mount -t tmpfs none /tmp || exit 99; mkdir -p '%1' && mount --bind \"$k\" '%1' "
                              "|| exit 99; umount \"$k\"; rmdir \"$k\"; ")
                   .arg(build);
        environment.insert(QStringLiteral("LORIX_KEPT_TOP"), build.section(QLatin1Char('/'), 2, 2));
    } else {
        keep = QStringLiteral("mount -t tmpfs none /tmp || exit 99; ");
    }
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                 QStringLiteral("-c"),
                 keep + QStringLiteral("mkdir /tmp/elsewhere; ln -s /tmp/elsewhere /tmp/lorix-%1; %2").arg(uid, command)});
    if (!shell.waitForFinished(60000) || shell.exitCode() == 99 || shell.error() == QProcess::FailedToStart)
        return false;
    output = shell.readAll();
    exitCode = shell.exitCode();
    return true;
}

TEST(LorixProgramTest, WithoutASafeTempFolderBothProgramsReportTheirWorkFolderError) {
    QByteArray output;
    int exitCode = 0;
    // The program reports the error and then waits at its error dialog, which nobody answers here.
    if (!runWithPlantedTempLink(QStringLiteral("timeout 10 " LORIX_BIN_DIR "/Lorix"), output, exitCode))
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(exitCode, 124);
    EXPECT_TRUE(output.contains("CG2008")) << output.constData();

    // The back end in file mode, its document beside it in /dev/shm's neighbour: /dev is not replaced.
    const QByteArray document = "<?xml version=\"1.0\"?><CommandSequence><Command CommandName=\"GET_INFO\"/>"
                                "</CommandSequence>";
    const QString documentPath = QStringLiteral("/dev/shm/lorix-temp-test-%1.xml").arg(::getpid());
    QFile file(documentPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    const QByteArray argument = (documentPath + "|/dev/shm|/dev/shm").toUtf8().toBase64();
    ASSERT_TRUE(runWithPlantedTempLink(QStringLiteral(LORIX_BIN_DIR "/LorixCLI %1; echo \"exit $?\"; "
                                                      "ls -A /tmp | grep -vx \"$LORIX_KEPT_TOP\"")
                                           .arg(QString::fromLatin1(argument)),
                                       output, exitCode));
    QFile::remove(documentPath);
    EXPECT_TRUE(output.contains("exit 255")) << output.constData();
    // Nothing made at the root or beside the planted link.
    EXPECT_TRUE(output.trimmed().endsWith(QByteArray("elsewhere\nlorix-") + QByteArray::number(platform::userId())))
        << output.constData();
    EXPECT_FALSE(QDir(QStringLiteral("/ZORIVANLorix_tmp")).exists());
}

// A first start in an empty home: the user settings with their defaults and both default work folders,
// all private; the work folder emptied at the end of the start.
TEST(LorixProgramTest, AFirstStartWritesTheUserSettingsAndItsFolders) {
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("ZORIVANLorix_tmp/leftover"));
    QProcess program;
    program.setProcessEnvironment(programEnvironment(temp.path()));
    program.start(QStringLiteral(LORIX_BIN_DIR "/Lorix"), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString settings = temp.filePath(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"));
    const QString leftover = temp.filePath(QStringLiteral("ZORIVANLorix_tmp/leftover"));
    for (int i = 0; i < 200 && !(QFile::exists(settings) && !QFile::exists(leftover)); ++i)
        QThread::msleep(50);
    program.terminate();
    program.waitForFinished(5000);
    program.kill();

    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char* expected : {"<code>1</code>", "<language>1</language>", "<country>GB</country>",
                                 "<currency>EUR</currency>", "<askOnExit>true</askOnExit>",
                                 "<checkFileHash>always</checkFileHash>"})
        EXPECT_TRUE(text.contains(expected)) << expected;
    EXPECT_EQ(fileMode(settings), 0600u);
    EXPECT_EQ(fileMode(temp.filePath(QStringLiteral("config/ZORIVAN Lorix"))), 0700u);
    EXPECT_TRUE(QDir(temp.filePath(QStringLiteral("data/ZORIVAN Lorix/Temp"))).exists());
    EXPECT_TRUE(QDir(temp.filePath(QStringLiteral("data/ZORIVAN Lorix/Backup"))).exists());
    EXPECT_FALSE(QFile::exists(leftover));
    // The compiled-in configuration keeps the log off.
    EXPECT_FALSE(QDir(temp.filePath(QStringLiteral("config/ZORIVAN Lorix/logs"))).exists());
}

TEST(LorixProgramTest, EveryKeyHasItsEnglishText) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    QFile ts(QStringLiteral(LORIX_BUILD_DIR "/gui/lang/lorix_en.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&ts);
    QString context;
    int keys = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (reader.name() == QLatin1String("source")) {
            const QString key = reader.readElementText();
            ASSERT_TRUE(key.contains(QLatin1String("||"))) << qPrintable(context) << ": " << qPrintable(key);
            EXPECT_EQ(english.translate(context.toUtf8().constData(), key.toUtf8().constData()),
                      key.section(QStringLiteral("||"), 1));
            ++keys;
        }
    }
    EXPECT_FALSE(reader.hasError());
    RecordProperty("keys", keys);
}

TEST(LorixProgramTest, TheSplashKeepsItsSizeAndAClickDoesNotCloseIt) {
    LorixSplash splash;
    EXPECT_EQ(splash.size(), QSize(284, 171));
    splash.show();
    splash.setSplashPixmap(QPixmap(QStringLiteral(":/Images/startup/splash_screen3.png")));
    splash.setSplashPixmap(QPixmap(100, 50));
    EXPECT_EQ(splash.size(), QSize(284, 171));
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&splash, &click);
    EXPECT_TRUE(splash.isVisible());

    // For a look at the start-up picture as users see it.
    splash.setSplashPixmap(QPixmap(QStringLiteral(":/Images/startup/splash_screen3.png")));
    splash.setSplashMessage(QStringLiteral("Version 3.5.1 \u00a9 ZORIVAN. All rights reserved."));
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    splash.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/splash.png"));
}

TEST(LorixProgramTest, TheStartFileArgumentIsDecodedAsAFileName) {
    const QByteArray path = QStringLiteral("/tmp/Rüte ñ.lorixroute").toUtf8();
    UserInteractionManager* manager =
        UserInteractionManager::instance(nullptr, nullptr, QStringLiteral("ZORIVANLorix_tmp"), path.constData());
    EXPECT_EQ(manager->startFilePath(), QStringLiteral("/tmp/Rüte ñ.lorixroute"));
    EXPECT_EQ(UserInteractionManager::instance(), manager);
    EXPECT_EQ(manager->getWorkFolderName(), QStringLiteral("ZORIVANLorix_tmp"));
    UserInteractionManager::destroy();
}

} // namespace
} // namespace ZorivanLorix
