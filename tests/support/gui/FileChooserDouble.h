#pragma once
// A chooser for tests: answers folder and file choices alike with the texts a test gives, in order (then
// as the user cancelling), and records the folder each choice started in and the filter and caption of
// each file choice. Registered while it lives.

#include <QStringList>
#include <memory>

#include "gui/views/common/FileChooser.h"

namespace ZorivanLorix {

class FileChooserDouble : public IFileChooser {
public:
    QStringList answers;
    QStringList startedIn;
    QStringList filters;
    QStringList captions;
    QString existingFolder(QWidget*, const QString& caption, const QString& startFolder) override {
        startedIn << startFolder;
        captions << caption;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString openFile(QWidget*, const QString& caption, const QString& startFolder,
                     const QString& filter) override {
        startedIn << startFolder;
        captions << caption;
        filters << filter;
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
