// The GUI log over a real settings store: which files appear when, their names and contents, and how
// they are written (by the logger's own thread, each entry once at the end, each file whole at every step).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "gui/core/GuiLogger.h"
#include "gui/core/SettingsManager.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {
namespace {

// The writer's thread gets this long for what it was given (a test's patience, not a measure).
constexpr int kWritePatienceMs = 120000;

class GuiLoggerTest : public ::testing::Test {
protected:
    // A store started with this install folder app.xml (none when empty).
    SettingsManager& startStore(const QByteArray& overrideAppXml) {
        if (!overrideAppXml.isEmpty())
            tree.write("etc/Lorix/app.xml", overrideAppXml);
        store = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
        store->init(&translators);
        return *store;
    }
    QString logFolder() const { return tree.path("config/ZORIVAN Lorix/logs"); }
    QStringList logFiles() const { return QDir(logFolder()).entryList(QDir::Files, QDir::Name); }

    SettingsTestTree tree;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> store;
};

TEST_F(GuiLoggerTest, NothingIsWrittenWithBothFlagsOff) {
    GuiLogger logger(&startStore(QByteArray()));
    EXPECT_FALSE(logger.addEntry("before the start"));
    EXPECT_FALSE(logger.start());
    EXPECT_FALSE(logger.addEntry("dropped"));
    EXPECT_FALSE(logger.isLogFileEnabled());
    EXPECT_EQ(logger.getLogFilePath(), QString());
    EXPECT_FALSE(QDir(logFolder()).exists());
}

TEST_F(GuiLoggerTest, DetailedLoggingAloneWritesBothFiles) {
    SettingsManager& settings =
        startStore("<config><logfile>false</logfile><detailedGUIlogging>true</detailedGUIlogging>"
                   "</config>");
    QString guiLog;
    {
        GuiLogger logger(&settings);
        EXPECT_FALSE(logger.addEntry("before the start"));
        ASSERT_TRUE(logger.start());
        EXPECT_TRUE(logger.isDetailedGuiLogging());
        EXPECT_TRUE(logger.isLogFileEnabled());
        guiLog = logger.guiLogFilePath();
        ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));

        const QStringList files = logFiles();
        ASSERT_EQ(files.size(), 2);
        const QRegularExpression name(
            "^(Lorix|LorixCLI)(_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d)_tmp\\.xml$");
        const QRegularExpressionMatch backend = name.match(files[0]);
        const QRegularExpressionMatch gui = name.match(files[1]);
        ASSERT_TRUE(backend.hasMatch() && gui.hasMatch()) << qPrintable(files.join(' '));
        EXPECT_EQ(gui.captured(1), "Lorix");
        EXPECT_EQ(backend.captured(1), "LorixCLI");
        EXPECT_EQ(gui.captured(2), backend.captured(2)); // one stamp
        EXPECT_EQ(logger.getLogFilePath(), logFolder() + "/" + files[0]);
        EXPECT_EQ(QFileInfo(logger.getLogFilePath()).size(), 0); // the back end fills it

        EXPECT_TRUE(logger.addEntry("first <&> \"entry\""));
        EXPECT_TRUE(logger.addEntry("second"));
        ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    }
    QFile file(guiLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.left(60).constData();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "Lorix");
    EXPECT_EQ(root.attribute("version"), "3.5.1");
    EXPECT_EQ(root.attribute("build"), "build.26");
    EXPECT_EQ(root.attribute("process"), QString::number(QCoreApplication::applicationPid()));
    QStringList entries;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        EXPECT_TRUE(
            QRegularExpression("^_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d$").match(e.tagName()).hasMatch());
        entries.append(e.text());
    }
    EXPECT_EQ(entries, QStringList({"Log file start!", "first <&> \"entry\"", "second", "Log file end!"}));
    EXPECT_FALSE(text.contains("before the start"));
}

// The action and page logs are written only at the detailed level, which the log file alone is not.
TEST_F(GuiLoggerTest, TheLogFileAloneIsNotTheDetailedLevel) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    GuiLogger logger(&settings);
    ASSERT_TRUE(logger.start());
    EXPECT_TRUE(logger.isLogFileEnabled());
    EXPECT_FALSE(logger.isDetailedGuiLogging());
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    EXPECT_EQ(logFiles().size(), 2);
}

// Every entry of a run, in order, over the file and its continuations; each file must be a whole
// document laid out as the document writer lays it out.
QStringList entriesOf(const QStringList& paths) {
    QStringList entries;
    for (const QString& path : paths) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray text = file.readAll();
        QDomDocument document;
        EXPECT_TRUE(document.setContent(text)) << qPrintable(path);
        // Below the prolog (whose quotes a parsed document does not keep), byte for byte as written whole.
        const QByteArray rewritten = document.toByteArray(1);
        EXPECT_TRUE(rewritten.mid(rewritten.indexOf('\n')) == text.mid(text.indexOf('\n')))
            << qPrintable(path);
        const QDomElement root = document.documentElement();
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            entries.append(e.text());
    }
    return entries;
}

TEST_F(GuiLoggerTest, ALongTextOrPayloadIsCutWithTheCountOfWhatWasLeftOut) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    GuiLogger logger(&settings);
    ASSERT_TRUE(logger.start());
    const int limit = GuiLogger::kEntryTextLimit;
    const int payloadLimit = GuiLogger::kPayloadLimit;
    const QByteArray answer(20 * 1024 * 1024, 'a'); // a server's answer far past every limit
    struct Row {
        const char* what;
        QString text;
        QString logged;
    };
    const Row rows[] = {
        {"at the limit", QString(limit, 'x'), QString(limit, 'x')},
        {"one past it", QString(limit + 1, 'x'), QString(limit, 'x') + " [1 characters left out]"},
        {"a pair across the limit", QString(limit - 1, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + "yz",
         QString(limit - 1, 'x') + " [4 characters left out]"},
        {"a large payload", "Response: " + GuiLogger::payloadText(answer),
         "Response: " + QString(payloadLimit, 'a') +
             QString(" [%1 bytes left out]").arg(answer.size() - payloadLimit)},
        {"a small payload", GuiLogger::payloadText("<answer/>"), "<answer/>"},
        {"a large payload in base64", GuiLogger::base64PayloadText(QByteArray(payloadLimit, '\0')),
         QString(payloadLimit, 'A') + QString(" [%1 bytes left out]").arg(payloadLimit / 4)},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(logger.addEntry(row.text));
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    const QStringList entries = entriesOf({logger.guiLogFilePath()});
    ASSERT_EQ(entries.size(), 1 + int(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(entries[int(i) + 1].size(), rows[i].logged.size());
        EXPECT_TRUE(entries[int(i) + 1] == rows[i].logged);
    }
}

// A file stays bounded however long the run: the log goes on in numbered continuations, the last entry
// of one naming the next, without losing an entry.
TEST_F(GuiLoggerTest, TheFileStaysBoundedAndGoesOnInContinuationsWithEveryEntry) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    GuiLogger logger(&settings);
    ASSERT_TRUE(logger.start());
    const QString first = logger.guiLogFilePath();
    // One entry, cut to the limit and escaped, is the most a file may pass its limit by.
    const qint64 bound = GuiLogger::kFileLimit + 6 * GuiLogger::kEntryTextLimit + 200;
    QStringList logged{"Log file start!"};
    QStringList paths{first};
    const QString huge(8 * 1024 * 1024, '<'); // escaped, the longest an entry's text can lay out
    EXPECT_TRUE(logger.addEntry(huge));
    logged << QString(GuiLogger::kEntryTextLimit, '<') +
                  QString(" [%1 characters left out]").arg(huge.size() - GuiLogger::kEntryTextLimit);
    for (int i = 0; i < 300; ++i) {
        const QString text = QString("entry %1 ").arg(i) + QString(8000, 'e');
        ASSERT_TRUE(logger.addEntry(text));
        const QString now = logger.guiLogFilePath();
        if (now != paths.last()) {
            logged << "Log file continued in " + QFileInfo(now).fileName()
                   << "Log file continued from " + QFileInfo(paths.last()).fileName();
            paths << now;
        }
        logged << text;
        ASSERT_LE(QFileInfo(now).size(), bound) << i;
    }
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    ASSERT_GE(paths.size(), 3);
    const QString base = first.left(first.size() - 4);
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_EQ(paths[i], base + QString("_%1.xml").arg(i + 1));
    for (const QString& path : paths)
        EXPECT_LE(QFileInfo(path).size(), bound);
    EXPECT_TRUE(entriesOf(paths) == logged);
}

// The files' stamp of a start, from its GUI log's name (Lorix_yyyy_MM_dd_HH_mm_ss…).
QString stampOf(const QString& guiLog) {
    return QFileInfo(guiLog).fileName().mid(int(std::strlen("Lorix")),
                                            int(std::strlen("_yyyy_MM_dd_HH_mm_ss")));
}

// A start never replaces what holds one of its names (an earlier run's file, a link, the files of a
// start in the same second): it takes the next free pair of names, the stamp with a counter after it.
// Each case plants for the current second and starts; a start that the clock put into the next second
// is tried again.
TEST_F(GuiLoggerTest, AStartTakesTheNextFreeNamesAndReplacesNoFile) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    const struct {
        const char* what;
        QStringList planted; // files an earlier run left, "%1" for the stamp; "link:" a link to nowhere
        bool runningStart;   // another logger started in the same second, still running
        const char* names;   // the tail of both file names the start takes
    } cases[] = {
        {"nothing there", {}, false, "%1_tmp.xml"},
        {"the GUI log's name", {"Lorix%1_tmp.xml"}, false, "%1_2_tmp.xml"},
        {"the back end's log's name", {"LorixCLI%1_tmp.xml"}, false, "%1_2_tmp.xml"},
        {"a link to nowhere", {"link:Lorix%1_tmp.xml"}, false, "%1_2_tmp.xml"},
        {"two pairs and a GUI log",
         {"Lorix%1_tmp.xml", "LorixCLI%1_2_tmp.xml", "Lorix%1_3_tmp.xml"},
         false,
         "%1_4_tmp.xml"},
        {"a start in the same second", {}, true, "%1_2_tmp.xml"},
        {"a start in the same second after an earlier run", {"Lorix%1_tmp.xml"}, true, "%1_3_tmp.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString second;
        std::unique_ptr<GuiLogger> running;
        std::unique_ptr<GuiLogger> logger;
        for (int attempt = 0; attempt < 100 && second.isEmpty(); ++attempt) {
            running.reset();
            logger.reset();
            QDir(logFolder()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(logFolder()));
            const QString now = QDateTime::currentDateTime().toString("_yyyy_MM_dd_HH_mm_ss");
            for (const QString& planted : c.planted) {
                const QString path = logFolder() + "/" + QString(planted).remove("link:").arg(now);
                if (planted.startsWith("link:"))
                    ASSERT_TRUE(QFile::link(logFolder() + "/nowhere", path));
                else
                    tree.write(path.mid(tree.path(QString()).size() + 1), "earlier " + path.toUtf8());
            }
            if (c.runningStart) {
                running = std::make_unique<GuiLogger>(&settings);
                ASSERT_TRUE(running->start());
                ASSERT_TRUE(running->addEntry("the other start's"));
            }
            logger = std::make_unique<GuiLogger>(&settings);
            ASSERT_TRUE(logger->start());
            if (stampOf(logger->guiLogFilePath()) == now &&
                (!running || stampOf(running->guiLogFilePath()) == now))
                second = now;
        }
        ASSERT_FALSE(second.isEmpty()) << "no start kept to the second its files were planted for";
        EXPECT_EQ(QFileInfo(logger->guiLogFilePath()).fileName(), "Lorix" + QString(c.names).arg(second));
        EXPECT_EQ(QFileInfo(logger->getLogFilePath()).fileName(), "LorixCLI" + QString(c.names).arg(second));
        ASSERT_TRUE(logger->addEntry("this start's"));
        ASSERT_TRUE(logger->waitUntilWritten(kWritePatienceMs));
        EXPECT_EQ(entriesOf({logger->guiLogFilePath()}), QStringList({"Log file start!", "this start's"}));
        if (running) {
            ASSERT_TRUE(running->waitUntilWritten(kWritePatienceMs));
            EXPECT_NE(running->guiLogFilePath(), logger->guiLogFilePath());
            EXPECT_EQ(entriesOf({running->guiLogFilePath()}),
                      QStringList({"Log file start!", "the other start's"}));
        }
        for (const QString& planted : c.planted) {
            const QString path = logFolder() + "/" + QString(planted).remove("link:").arg(second);
            if (planted.startsWith("link:"))
                EXPECT_EQ(QFileInfo(path).symLinkTarget(), logFolder() + "/nowhere");
            else
                EXPECT_EQ(tree.read(path.mid(tree.path(QString()).size() + 1)), "earlier " + path.toUtf8());
        }
    }
}

// The back end's file is made empty for a back end to fill; a run in which none started (one closed or
// ended by a signal during the start) still leaves a whole document there at its end, the one a back end
// begins with, and a file a back end filled is left as it is.
TEST_F(GuiLoggerTest, TheBackEndsFileIsAWholeDocumentAtTheEndOfEveryRun) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    const QByteArray filled = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>\n"
                              "    <_2026_12_16__09_21_08_>Backend log file start!</_2026_12_16__09_21_08_>\n"
                              "</LorixCLI>\n";
    const struct {
        const char* what;
        QByteArray written; // by a back end during the run
        QByteArray atTheEnd;
    } cases[] = {
        {"no back end started", QByteArray(),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>\n</LorixCLI>\n"},
        {"a back end filled it", filled, filled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(logFolder()).removeRecursively();
        QString backendLog;
        {
            GuiLogger logger(&settings);
            ASSERT_TRUE(logger.start());
            backendLog = logger.getLogFilePath();
            ASSERT_FALSE(backendLog.isEmpty());
            ASSERT_EQ(QFileInfo(backendLog).size(), 0);
            if (!c.written.isEmpty())
                tree.write(backendLog.mid(tree.path(QString()).size() + 1), c.written);
        }
        QFile file(backendLog);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_EQ(text.toStdString(), c.atTheEnd.toStdString());
        QDomDocument document;
        EXPECT_TRUE(document.setContent(text));
        EXPECT_EQ(document.documentElement().tagName(), "LorixCLI");
    }
}

// The log's end comes last and once, after every entry, however slow the disk (each write held 50 ms):
// the file holds them all when the end returns, nothing is logged after it, and the logger's own end
// adds nothing.
TEST_F(GuiLoggerTest, TheEndKeepsEveryEntryOfASlowDiskAndComesOnce) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    const auto slowDisk = [](GuiLogWriter::Step, const QString&, qint64, const QByteArray&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    QStringList logged{"Log file start!"};
    QString path;
    {
        GuiLogger logger(&settings, slowDisk);
        ASSERT_TRUE(logger.start());
        path = logger.guiLogFilePath();
        for (int i = 0; i < 20; ++i) {
            logged << QString("entry %1").arg(i);
            ASSERT_TRUE(logger.addEntry(logged.last()));
        }
        logger.finish(kWritePatienceMs);
        logged << "Log file end!";
        EXPECT_EQ(entriesOf({path}), logged);
        EXPECT_FALSE(logger.addEntry("after the end"));
        EXPECT_FALSE(logger.isLogFileEnabled());
        logger.finish(kWritePatienceMs);
    }
    EXPECT_EQ(entriesOf({path}), logged);
}

// ---- how the files are written ----

// The bytes a thread (/proc/thread-self/io) or the whole process (/proc/self/io) has handed to write
// calls so far.
qint64 bytesWritten(const char* ioFile) {
    std::ifstream io(ioFile);
    std::string field;
    qint64 value = 0;
    while (io >> field >> value) {
        if (field == "wchar:")
            return value;
    }
    ADD_FAILURE() << "no wchar in " << ioFile;
    return -1;
}

// The log's files in the order written: the first, then its continuations _2, _3, ….
QStringList logPathsInOrder(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("Lorix_*.xml")}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QStringList paths;
    for (const QString& name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// Logging costs the thread that logs no write, and an entry costs the disk its own bytes and the root's
// closing tag, however long the file has grown (a file written whole for each of these entries would
// cost some 20 MB).
TEST_F(GuiLoggerTest, TheLoggingThreadWritesNothingAndAnEntryCostsItsOwnBytes) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    GuiLogger logger(&settings);
    const qint64 threadBefore = bytesWritten("/proc/thread-self/io");
    const qint64 processBefore = bytesWritten("/proc/self/io");
    ASSERT_TRUE(logger.start());
    QStringList logged{"Log file start!"};
    for (int i = 0; i < 200; ++i) {
        logged << QString("entry %1 ").arg(i) + QString(1000, 'e');
        ASSERT_TRUE(logger.addEntry(logged.last()));
    }
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    const qint64 byThread = bytesWritten("/proc/thread-self/io") - threadBefore;
    const qint64 byProcess = bytesWritten("/proc/self/io") - processBefore;

    const QString path = logger.guiLogFilePath();
    EXPECT_TRUE(entriesOf({path}) == logged);
    // Less than one entry: the sanitizers' own probes of memory write a few bytes into a pipe of theirs.
    EXPECT_LT(byThread, 1000);
    // Each entry at most once with a closing tag of its own after it.
    const qint64 closingTag = qint64(sizeof("</Lorix>\n")) - 1;
    EXPECT_LE(byProcess, QFileInfo(path).size() + 200 * closingTag)
        << "the file has " << QFileInfo(path).size();
}

// Nothing that logs waits for the disk: with the writer held at its first entry, a run of entries still
// returns at once. What waits is bounded; the entries past the bound are left out, and their count comes
// once, before the first entry logged after the disk caught up.
TEST_F(GuiLoggerTest, AHeldWriterHoldsNoEntryAndWhatItCannotTakeIsCountedOnce) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::set<std::thread::id> writers;
    const auto hook = [&](GuiLogWriter::Step step, const QString&, qint64, const QByteArray&) {
        std::unique_lock<std::mutex> lock(mutex);
        writers.insert(std::this_thread::get_id());
        if (step != GuiLogWriter::Step::Append || held)
            return;
        held = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::milliseconds(kWritePatienceMs), [&] { return released; });
    };
    GuiLogger logger(&settings, hook);
    ASSERT_TRUE(logger.start());
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    ASSERT_TRUE(logger.addEntry("held"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::milliseconds(kWritePatienceMs), [&] { return held; }));
    }
    const int run = 400;
    const QString text(16000, 'x');
    for (int i = 0; i < run; ++i)
        ASSERT_TRUE(logger.addEntry(QString("%1 ").arg(i, 3, 10, QLatin1Char('0')) + text));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_FALSE(released); // the run was logged while the writer was held
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));
    ASSERT_TRUE(logger.addEntry("after"));
    ASSERT_TRUE(logger.waitUntilWritten(kWritePatienceMs));

    QStringList entries;
    for (const QString& entry : entriesOf(logPathsInOrder(logFolder()))) {
        if (!entry.startsWith("Log file continued"))
            entries << entry;
    }
    ASSERT_GE(entries.size(), 4);
    EXPECT_EQ(entries.mid(0, 2), QStringList({"Log file start!", "held"}));
    const int taken = entries.size() - 4;
    for (int i = 0; i < taken; ++i)
        ASSERT_TRUE(entries[2 + i] == QString("%1 ").arg(i, 3, 10, QLatin1Char('0')) + text) << i;
    EXPECT_EQ(entries[2 + taken],
              QString("Log entries left out while the disk did not keep up: %1").arg(run - taken));
    EXPECT_EQ(entries.last(), "after");
    // The entries taken are those the bound holds, give or take one.
    const qint64 entryBytes = text.size() + 50;
    EXPECT_GE(qint64(taken + 1) * entryBytes, GuiLogWriter::kQueueLimit - entryBytes);
    EXPECT_LE(qint64(taken) * text.size(), GuiLogWriter::kQueueLimit);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(writers.size(), 1u);
    EXPECT_EQ(writers.count(std::this_thread::get_id()), 0u);
}

// One step of the writer as the hook saw it.
struct WriterStep {
    GuiLogWriter::Step step;
    QString path;
    qint64 offset;
    qsizetype size;
    QByteArray end; // the bytes' last ones
};

// Entries' texts of a run with its first file's name in them replaced (each run has its own stamp).
QStringList comparable(const QStringList& entries, const QStringList& paths) {
    QStringList result = entries;
    if (paths.isEmpty())
        return result;
    const QString first = QFileInfo(paths.first()).completeBaseName();
    for (QString& entry : result)
        entry.replace(first, QStringLiteral("FIRST"));
    return result;
}

// Each entry is written once, at the end of its file together with the root's closing tag, over the
// closing tag that ended the file; a new file appears whole under its own name. So a program killed
// before any step of the writer (a child process of the test, killed at each step in turn) leaves every
// file a whole document, the entries in order up to where it was killed, the last entry of a full file
// naming the next.
TEST_F(GuiLoggerTest, EveryFileIsWholeAfterAKillAtAnyStepOfTheWriter) {
    SettingsManager& settings = startStore("<config><logfile>true</logfile></config>");
    QStringList script;
    for (int i = 0; i < 20; ++i) // escaped, each some 64 KiB: the log goes on in a second file
        script << QString("%1 ").arg(i) + QString(16000, '<');
    const auto logScript = [&](GuiLogger& logger) {
        if (!logger.start())
            return false;
        for (const QString& text : script)
            logger.addEntry(text);
        return logger.waitUntilWritten(kWritePatienceMs);
    };

    // The whole run, its steps noted.
    std::vector<WriterStep> steps;
    std::set<std::thread::id> writers;
    {
        GuiLogger logger(&settings, [&](GuiLogWriter::Step step, const QString& path, qint64 offset,
                                        const QByteArray& bytes) {
            steps.push_back(WriterStep{step, path, offset, bytes.size(), bytes.right(9)});
            writers.insert(std::this_thread::get_id());
        });
        ASSERT_TRUE(logScript(logger));
    }
    const QStringList paths = logPathsInOrder(logFolder());
    ASSERT_EQ(paths.size(), 2);
    const QStringList whole = comparable(entriesOf(paths), paths);
    ASSERT_EQ(whole.size(), 1 + script.size() + 2 + 1);
    EXPECT_EQ(comparable(entriesOf({paths[0]}), paths).last(), "Log file continued in FIRST_2.xml");
    EXPECT_EQ(comparable(entriesOf({paths[1]}), paths).first(), "Log file continued from FIRST.xml");
    EXPECT_EQ(writers.count(std::this_thread::get_id()), 0u);
    std::map<QString, qint64> ends; // where each file's closing tag begins
    qint64 made = -1;               // the closing tag's place in the file made last
    for (const WriterStep& step : steps) {
        const QString what = QString("%1 at %2").arg(QFileInfo(step.path).fileName()).arg(step.offset);
        if (step.step != GuiLogWriter::Step::PlaceFile) {
            EXPECT_EQ(step.end, QByteArray("</Lorix>\n")) << qPrintable(what);
        }
        if (step.step == GuiLogWriter::Step::MakeFile) {
            made = step.size - 9;
        } else if (step.step == GuiLogWriter::Step::PlaceFile) {
            ends[step.path] = made;
        } else if (step.step == GuiLogWriter::Step::Append) {
            ASSERT_TRUE(ends.count(step.path)) << qPrintable(what);
            EXPECT_EQ(step.offset, ends[step.path]) << qPrintable(what);
            ends[step.path] += step.size - 9;
        }
    }
    for (const QString& path : paths)
        EXPECT_EQ(QFileInfo(path).size(), ends[path] + 9) << qPrintable(path);

    for (std::size_t kill = 1; kill <= steps.size(); ++kill) {
        SCOPED_TRACE(QString("killed before step %1 of %2").arg(kill).arg(steps.size()).toStdString());
        QDir(logFolder()).removeRecursively();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::size_t taken = 0;
            GuiLogger logger(&settings, [&](GuiLogWriter::Step, const QString&, qint64, const QByteArray&) {
                if (++taken == kill)
                    ::raise(SIGKILL);
            });
            logScript(logger);
            ::_exit(0); // a run of fewer steps (entries written together) ends whole
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QStringList left = logPathsInOrder(logFolder());
        const QStringList entries = comparable(entriesOf(left), left);
        EXPECT_GE(entries.size(), kill > 2 ? 1 : 0);
        EXPECT_TRUE(entries == whole.mid(0, entries.size())) << qPrintable(entries.join('\n').left(2000));
        for (const QString& path : left)
            EXPECT_GT(QFileInfo(path).size(), 0) << qPrintable(path);
    }
}

} // namespace
} // namespace ZorivanLorix
