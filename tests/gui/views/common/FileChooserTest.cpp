// The program's own file chooser, the non-native file dialog, answered as a user answers it: a file whose
// name is not UTF-8 (the dialog shows each such byte as U+FFFD) is chosen by the name as the disk has it,
// so the page that asked can open it; a name that names nothing is still refused by the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include "gui/core/DiskName.h"
#include "gui/core/OutsideFile.h"
#include "gui/views/common/FileChooser.h"

namespace ZorivanLorix {
namespace {

// Types the name into the dialog once it is open and presses Open; a warning the dialog opens in turn
// is closed, and a dialog still open after that is cancelled, so the chooser always returns.
QString chooseTyped(const QString& folder, const QString& typed, bool* warned) {
    *warned = false;
    QTimer warnings;
    QObject::connect(&warnings, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *warned = true;
            box->reject();
        }
    });
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(typed);
        warnings.start(10);
        // Open, as the button calls it (the dialog keeps its own accept out of reach).
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible())
            dialog->reject();
    });
    return FileChooser::current().openFile(nullptr, QStringLiteral("Choose"), folder,
                                           QStringLiteral("*.lorixroute *.csv"));
}

TEST(FileChooserTest, AFileNamedInLatin1IsChosenByItsNameOnTheDisk) {
    FileChooser::setChooser(nullptr);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray latin1 = QFile::encodeName(root.path()) + "/Stra\xDF"
                                                               "e.lorixroute";
    const int descriptor = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "route", 5), 5);
    ::close(descriptor);

    bool warned = false;
    const QString chosen = chooseTyped(root.path(), QFile::decodeName(latin1), &warned);
    EXPECT_FALSE(warned);
    EXPECT_EQ(chosen, diskNameText(latin1));
    QByteArray bytes;
    ASSERT_TRUE(OutsideFile::openPcFile(chosen, OutsideKind::RouteFile).readAll(bytes));
    EXPECT_EQ(bytes, QByteArray("route"));
    // The temporary folder removes only names it can read.
    ::unlink(latin1.constData());

    // A name nothing on the disk has: the dialog's own warning, and nothing is chosen.
    EXPECT_EQ(chooseTyped(root.path(), root.path() + QStringLiteral("/gone.lorixroute"), &warned), QString());
    EXPECT_TRUE(warned);
}

} // namespace
} // namespace ZorivanLorix
