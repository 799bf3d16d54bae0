/*
 * Gives each file operation a command class whose inputs are plain public members. The caller
 * assigns them directly, and the override of fillCommandElement() reads them when the command is
 * filled, so they must be set before that. The classes add no starting method of their own, and
 * their members keep their values from one run to the next.
 */
#pragma once
// The commands on the POI files of the device. Their parameters come from the file-manager settings;
// the command manager sets them before each run.

#include "gui/backend/Command.h"

namespace ZorivanLorix {

class GetFilesCommand : public Command {
public:
    GetFilesCommand();
    void fillCommandElement() override;

    QString extensions;
    QString optionalExtension;
    QString defaultFolder;
};

class DeleteFilesCommand : public Command {
public:
    DeleteFilesCommand();
    void fillCommandElement() override;

    QString extensions;
    QString defaultFolder;
    QString fileName;
    QString optionalExtension;
    QString optionalDeleteExtension;
    QString optionalSearchFolder;
};

class ExportFilesCommand : public Command {
public:
    ExportFilesCommand();
    void fillCommandElement() override;

    QString extensions;
    QString defaultFolder;
    QString fileName;
    QString destinationFolder;
};

class ImportFilesCommand : public Command {
public:
    ImportFilesCommand();
    void fillCommandElement() override;

    QString extensions;
    QString defaultFolder;
    QString fileName;
    // A bool has no value of its own without this initializer, whereas the QString members start
    // out empty.
    bool overwrite = false;
    QString optionalExtension;
    QString defaultFileToCopy;
    QString optionalDeleteExtension;
    QString optionalSearchFolder;
};

class AddFileCommand : public Command {
public:
    AddFileCommand();
    void fillCommandElement() override;

    QString fileName;
    QString fileNameAtDestination;
    QString optionalExtension;
    QString defaultFolder;
};

} // namespace ZorivanLorix
