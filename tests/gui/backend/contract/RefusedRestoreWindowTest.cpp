// What the error window says of a full restore the real back end refused before emptying anything: the last
// status each refusal left on a device of the test's own (tests/support/refusals), through the GUI's one path
// from a back-end failure to its error code and the catalogue. A file another program holds, one the user may
// not remove, another user's file no one could check and a device that cannot hold so many files each name
// what the user can act on, under the code the window names; none asks to free space that would give nothing
// back, and a real want of bytes keeps the code's own text. The user's own file that nothing holds is no
// reason to refuse, whatever its rights.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <iostream>
#include <string>

#include "gui/backend/BackendResultCheck.h"
#include "gui/errors/ErrorDataReader.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

TEST(RefusedRestoreWindowTest, AFullRestoreRefusedBeforeEmptyingSaysWhatTheUserCanActOn) {
    harness::TempTree tree("lorix-refusal-windows");
    const std::string statuses = tree.makeFolder("statuses");
    // The program is a test program too: it must run its one test whatever shard of this one ctest runs.
    const harness::ProcessResult made = harness::runProgram(
        LORIX_RESTORE_REFUSALS, {},
        {{"LORIX_REFUSAL_STATUSES", statuses}, {"GTEST_TOTAL_SHARDS", "1"}, {"GTEST_SHARD_INDEX", "0"}},
        harness::ChildFaults(), 600);
    ASSERT_EQ(made.exitCode, 0) << made.output << made.errorOutput;

    const QString map = QStringLiteral("E:/ZORIVAN/MAP/europe.map");
    const QString inUse = QStringLiteral("in use by another program");
    const QString closeIt = QStringLiteral("Please close the program that uses this file");
    const QString notYours = QStringLiteral("cannot be removed with your rights");
    const QString unchecked = QStringLiteral("could not check whether another program uses");
    const QString removeIt = QStringLiteral("or remove the file yourself");
    const QString tooMany =
        QStringLiteral("files and folders on your device, more than its file system can hold");
    const QStringList spaceAdvice = {QStringLiteral("free some space"), QStringLiteral("Missing memory"),
                                     QStringLiteral("Needed memory")};
    const struct {
        const char* row;
        const char* code;
        QStringList says;
        QStringList never;
    } rows[] = {
        {"backup-held", "CB1081", {map, inUse, closeIt}, spaceAdvice},
        {"backup-roots", "CB1081", {map, notYours}, spaceAdvice},
        {"backup-unchecked", "CB1081", {map, unchecked, removeIt}, spaceAdvice + QStringList{notYours}},
        {"backup-few-files", "CB1081", {QStringLiteral("203"), tooMany}, spaceAdvice},
        {"backup-short",
         "CB1081",
         {QStringLiteral("Please free some space on the device")},
         {inUse, notYours}},
        {"device-held", "CB1254", {map, inUse, closeIt}, spaceAdvice},
        {"device-roots", "CB1254", {map, notYours}, spaceAdvice},
        {"device-unchecked", "CB1254", {map, unchecked, removeIt}, spaceAdvice + QStringList{notYours}},
        {"device-few-files", "CB1254", {QStringLiteral("203"), tooMany}, spaceAdvice},
    };
    const std::string ownUnreadable = statuses + "/backup-own-unreadable";
    if (!harness::fileExists(ownUnreadable + ".skipped")) {
        const std::string status = harness::readFile(ownUnreadable + ".xml");
        EXPECT_FALSE(isBackendFailureStatus(harness::XmlSummary(status).stat())) << status;
    }

    ErrorDataReader catalogue;
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.row);
        const std::string path = statuses + "/" + expected.row;
        if (harness::fileExists(path + ".skipped")) {
            std::cout << "[   NOTE   ] " << expected.row << ": " << harness::readFile(path + ".skipped")
                      << "\n";
            continue;
        }
        ASSERT_TRUE(harness::fileExists(path + ".xml")) << made.output;
        const std::string status = harness::readFile(path + ".xml");
        const boost::shared_ptr<ErrorModel> model =
            catalogue.getErrorModel(backendFailureCode(QByteArray::fromStdString(status)));
        EXPECT_EQ(model->code, QLatin1String(expected.code)) << status;
        EXPECT_TRUE(model->header.endsWith(QStringLiteral(" (%1)").arg(QLatin1String(expected.code))))
            << model->header.toStdString();
        // The values are set apart from the words around them on screen.
        QString shown =
            model->header + QLatin1Char('\n') + model->description + QLatin1Char('\n') + model->solution;
        shown.remove(QChar(0x2068)).remove(QChar(0x2069));
        for (const QString& words : expected.says)
            EXPECT_TRUE(shown.contains(words)) << words.toStdString() << "\nin\n" << shown.toStdString();
        for (const QString& words : expected.never)
            EXPECT_FALSE(shown.contains(words, Qt::CaseInsensitive)) << words.toStdString() << "\nin\n"
                                                                     << shown.toStdString();
    }
}

} // namespace
} // namespace ZorivanLorix
