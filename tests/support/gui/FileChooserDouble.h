#pragma once
// A chooser for tests: answers with the texts a test gives, in order (then as the user cancelling), and
// records the folder each choice started in. Registered while it lives.

#include <QStringList>
#include <memory>

#include "gui/views/common/FileChooser.h"

namespace ZorivanLorix {

class FileChooserDouble : public IFileChooser {
public:
    QStringList answers;
    QStringList startedIn;
    QString existingFolder(QWidget*, const QString&, const QString& startFolder) override {
        startedIn << startFolder;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

class RegisteredFileChooser {
public:
    RegisteredFileChooser() : m_chooser(std::make_shared<FileChooserDouble>()) { FileChooser::setChooser(m_chooser); }
    ~RegisteredFileChooser() { FileChooser::setChooser(nullptr); }
    FileChooserDouble* operator->() const { return m_chooser.get(); }

private:
    std::shared_ptr<FileChooserDouble> m_chooser;
};

} // namespace ZorivanLorix
