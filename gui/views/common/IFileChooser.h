#pragma once
// The choosers of folders and files on the PC that the pages open. The program's own is the non-native
// file dialog; in-process tests put one of their own in its place (FileChooser::setChooser).

#include <QString>

class QWidget;

namespace ZorivanLorix {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // An existing folder the user chose, starting in startFolder; empty when the user cancelled.
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) = 0;
    // An existing file the user chose, shown through filter ("*.kml", "*.a *.b"); empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& startFolder,
                             const QString& filter) = 0;
};

} // namespace ZorivanLorix
