// Which installer paths from the back end's status are started: only the back end's own download.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "gui/shell/InstallerStart.h"
#include "tests/support/gui/RecordingInstaller.h"

namespace ZorivanLorix {
namespace {

// Builds a real folder tree with files and links in a temporary directory, then runs each path and
// folder pair of the table through startDownloadedInstaller. The return value and what
// RecordingInstaller noted must agree.
TEST(InstallerStartTest, OnlyARegularFileBelowTheDownloadFolderWithoutLinksIsStarted) {
    QTemporaryDir temp;
    const QString download = temp.filePath(QStringLiteral("ZORIVANLorix_tmp"));
    const QString outside = temp.filePath(QStringLiteral("elsewhere"));
    // The "_evil" folder shares the download folder's whole name as a prefix, so a plain
    // startsWith on the path without a separator would let its file through.
    for (const QString& folder : {download + QStringLiteral("/sub"), download + QStringLiteral("/folder"),
                                  outside, download + QStringLiteral("_evil")}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const auto make = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // Written without the execute bit, so that finding it set after a start shows that the
        // start itself added it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    const QString quoted = download + QStringLiteral("/Lorix \"setup\" 'new' 3.6.run");
    for (const QString& file :
         {download + QStringLiteral("/lorix_setup"), quoted, download + QStringLiteral("/sub/setup"),
          outside + QStringLiteral("/setup"), download + QStringLiteral("_evil/setup")})
        make(file);
    // The link targets exist already, so these paths lead to real files and a refusal can't be put
    // down to a missing file.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/setup"), download + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside, download + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(download, temp.filePath(QStringLiteral("download-link"))));

    // Four of the refused rows reach the same outside/setup: directly, through "..", through the
    // file link and through the linked folder. That file's permissions are checked once after the
    // loop.
    const struct {
        const char* what;
        QString path;
        QString folder;
        bool started;
    } cases[] = {
        {"the extracted installer", download + QStringLiteral("/lorix_setup"), download, true},
        {"a name with blanks and quotes", quoted, download, true},
        {"a file in a subfolder", download + QStringLiteral("/sub/setup"), download, true},
        {"a file outside the folder", outside + QStringLiteral("/setup"), download, false},
        {"a neighbour whose name starts like the folder", download + QStringLiteral("_evil/setup"), download,
         false},
        {"a way out with ..", download + QStringLiteral("/../elsewhere/setup"), download, false},
        {"a folder", download + QStringLiteral("/folder"), download, false},
        {"a link to a file outside", download + QStringLiteral("/link"), download, false},
        {"a file behind a linked folder", download + QStringLiteral("/linked/setup"), download, false},
        {"a download folder that is a link", temp.filePath(QStringLiteral("download-link/lorix_setup")),
         temp.filePath(QStringLiteral("download-link")), false},
        {"a file that is not there", download + QStringLiteral("/gone"), download, false},
        {"a relative path", QStringLiteral("ZORIVANLorix_tmp/lorix_setup"), download, false},
        {"no path", QString(), download, false},
        {"no download folder", download + QStringLiteral("/lorix_setup"), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each row, so a start noted for one path can't count for the next.
        RecordingInstaller installer;
        EXPECT_EQ(startDownloadedInstaller(c.path, c.folder), c.started);
        if (c.started) {
            // Exactly one start, with the path as a single string: blanks and quotes in the name
            // must arrive unsplit and unescaped.
            EXPECT_EQ(installer.started, QStringList{QDir::cleanPath(c.path)});
            EXPECT_TRUE(QFile::permissions(c.path) & QFileDevice::ExeOwner);
        } else {
            EXPECT_TRUE(installer.started.isEmpty());
        }
    }
    // A refused file keeps its permissions: nothing was made runnable.
    EXPECT_FALSE(QFile::permissions(outside + QStringLiteral("/setup")) & QFileDevice::ExeOwner);
}

} // namespace
} // namespace ZorivanLorix
