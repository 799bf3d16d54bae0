#include "gui/views/common/FileChooser.h"

#include <QFileDialog>

namespace ZorivanLorix {

namespace {
// The dialog draws itself the same on every desktop, so keyboard and mouse reach it the same way.
class DialogChooser : public IFileChooser {
public:
    QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) override {
        return QFileDialog::getExistingDirectory(parent, caption, startFolder,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }
    QString openFile(QWidget* parent, const QString& caption, const QString& startFolder,
                     const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, startFolder, filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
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
