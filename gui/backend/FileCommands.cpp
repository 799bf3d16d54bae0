/*
 * Fills the commands that list, delete, export, import and add files. The constructors choose the
 * template, and fillCommandElement() writes the drive letters and then the public members under
 * their parameter names. Nothing is checked or cleared here: a member keeps its value after a run
 * and goes out again unless it is set anew. An option added to a class has to be written here as
 * well, or it never reaches the command.
 */
#include "gui/backend/FileCommands.h"

namespace ZorivanLorix {

GetFilesCommand::GetFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_get_files.xml");
}

void GetFilesCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("Extensions"), extensions);
    setPlainParameter(QStringLiteral("OptionalExtension"), optionalExtension);
    // The member defaultFolder goes out as SearchingFolder, here and in the other four commands,
    // so renaming one side does not rename the other.
    setPlainParameter(QStringLiteral("SearchingFolder"), defaultFolder);
}

DeleteFilesCommand::DeleteFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_delete_files.xml");
}

void DeleteFilesCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("FileName"), fileName);
    setPlainParameter(QStringLiteral("Extensions"), extensions);
    setPlainParameter(QStringLiteral("SearchingFolder"), defaultFolder);
    setPlainParameter(QStringLiteral("OptionalExtension"), optionalExtension);
    setPlainParameter(QStringLiteral("OptionalDeleteExtension"), optionalDeleteExtension);
    // Member and parameter differ in spelling: optionalSearchFolder is sent as
    // OptionalSearchingFolder.
    setPlainParameter(QStringLiteral("OptionalSearchingFolder"), optionalSearchFolder);
}

ExportFilesCommand::ExportFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_export_files.xml");
}

void ExportFilesCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("FileName"), fileName);
    setPlainParameter(QStringLiteral("Extensions"), extensions);
    setPlainParameter(QStringLiteral("SearchingFolder"), defaultFolder);
    // Export alone sends a target folder, and it sends none of the optional parameters.
    setPlainParameter(QStringLiteral("DestinationFolder"), destinationFolder);
}

ImportFilesCommand::ImportFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_import_files.xml");
}

void ImportFilesCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("FileName"), fileName);
    setPlainParameter(QStringLiteral("Extensions"), extensions);
    setPlainParameter(QStringLiteral("SearchingFolder"), defaultFolder);
    // The flag goes through setBoolAttribute(), unlike the text values around it, which go through
    // setPlainParameter().
    setBoolAttribute(QStringLiteral("Overwrite"), overwrite);
    setPlainParameter(QStringLiteral("OptionalExtension"), optionalExtension);
    setPlainParameter(QStringLiteral("DefaultFileToCopy"), defaultFileToCopy);
    setPlainParameter(QStringLiteral("OptionalDeleteExtension"), optionalDeleteExtension);
    setPlainParameter(QStringLiteral("OptionalSearchingFolder"), optionalSearchFolder);
}

AddFileCommand::AddFileCommand() {
    m_templateFileName = QStringLiteral("tpl_add_file.xml");
}

void AddFileCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("FileName"), fileName);
    // Sent beside FileName, so the name at the destination can differ from the source name.
    setPlainParameter(QStringLiteral("FileNameAtDestination"), fileNameAtDestination);
    setPlainParameter(QStringLiteral("OptionalExtension"), optionalExtension);
    setPlainParameter(QStringLiteral("SearchingFolder"), defaultFolder);
}

} // namespace ZorivanLorix
