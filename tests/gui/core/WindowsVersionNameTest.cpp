// The running system's name as the account server and the feedback form get it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "gui/core/WindowsVersionName.h"

namespace ZorivanLorix {
namespace {

// Writes small files of NAME and PRETTY_NAME lines into a temporary directory and checks that the
// name comes from the earliest listed file with a PRETTY_NAME, stripped of double or single
// quotes.
TEST(WindowsVersionNameTest, ThePrettyNameOfTheFirstFileThatHasOne) {
    QTemporaryDir dir;
    auto write = [&dir](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        // WriteOnly truncates, so each row replaces the text the previous row left in "first".
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return dir.filePath(name);
    };
    const struct {
        QByteArray text;
        const char* expected;
    } rows[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Some OS 1'\n", "Some OS 1"},
        {"PRETTY_NAME=Plain\n", "Plain"},
        {"NAME=\"No pretty\"\n", "Fallback OS"},
    };
    // Only the last row gets this name, as its own file has NAME but no PRETTY_NAME.
    const QString fallback = write("fallback", "PRETTY_NAME=\"Fallback OS\"\n");
    for (const auto& row : rows)
        EXPECT_EQ(windowsVersionName({write("first", row.text), fallback}), QLatin1String(row.expected));
    EXPECT_EQ(windowsVersionName({dir.filePath("missing")}), "not detected");
    // Without a list the result depends on the running system, so no exact text is expected.
    EXPECT_FALSE(windowsVersionName().isEmpty());
}

} // namespace
} // namespace ZorivanLorix
