// The GUI log over a real settings store: which files appear when, their names and contents.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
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

} // namespace
} // namespace ZorivanLorix
