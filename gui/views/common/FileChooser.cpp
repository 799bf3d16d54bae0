#include "gui/views/common/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

#include "gui/core/DiskName.h"

namespace ZorivanLorix {

namespace {
// The file dialog reads names as UTF-8: a file whose name is not shows under a name that names nothing,
// and the dialog's own check would refuse it as not found. Such a choice is taken by the name as the disk
// has it (see DiskName.h); any other goes through the dialog's own checks.
class DiskNameFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString chosen() const { return m_chosen.isEmpty() ? selectedFiles().value(0) : m_chosen; }
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && !QFileInfo::exists(files.first())) {
            const QString found = diskPathOfShown(files.first());
            if (found != files.first()) {
                m_chosen = found;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString m_chosen;
};

// The dialog draws itself the same on every desktop, so keyboard and mouse reach it the same way.
class DialogChooser : public IFileChooser {
public:
    QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) override {
        return QFileDialog::getExistingDirectory(parent, caption, startFolder,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }
    QString openFile(QWidget* parent, const QString& caption, const QString& startFolder,
                     const QString& filter) override {
        DiskNameFileDialog dialog(parent, caption, startFolder, filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QString();
    }
};

std::shared_ptr<IFileChooser>& registeredChooser() {
    static std::shared_ptr<IFileChooser> chooser;
    return chooser;
}
} // namespace

IFileChooser& FileChooser::current() {
    std::shared_ptr<IFileChooser>& chooser = registeredChooser();
    if (!chooser)
        chooser = std::make_shared<DialogChooser>();
    return *chooser;
}

void FileChooser::setChooser(const std::shared_ptr<IFileChooser>& chooser) {
    registeredChooser() = chooser;
}

} // namespace ZorivanLorix
