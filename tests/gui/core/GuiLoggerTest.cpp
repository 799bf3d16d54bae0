// The GUI log over a real settings store: which files appear when, their names and contents.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QRegularExpression>
#include <boost/make_shared.hpp>
#include <memory>

#include "gui/core/GuiLogger.h"
#include "gui/core/SettingsManager.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {
namespace {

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
    const QStringList entries = entriesOf({logger.guiLogFilePath()});
    ASSERT_EQ(entries.size(), 1 + int(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(entries[int(i) + 1].size(), rows[i].logged.size());
        EXPECT_TRUE(entries[int(i) + 1] == rows[i].logged);
    }
}

// The file is written whole after every entry, so what an entry costs is the file's size: it stays
// bounded however long the run, and the log goes on in numbered continuations without losing an entry.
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
    ASSERT_GE(paths.size(), 3);
    const QString base = first.left(first.size() - 4);
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_EQ(paths[i], base + QString("_%1.xml").arg(i + 1));
    for (const QString& path : paths)
        EXPECT_LE(QFileInfo(path).size(), bound);
    EXPECT_TRUE(entriesOf(paths) == logged);
}

} // namespace
} // namespace ZorivanLorix
