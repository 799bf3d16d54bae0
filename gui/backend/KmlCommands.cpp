/*
 * Sends the requests that list, import, export and delete KML files. A constructor names the XML
 * template; the entry method stores its arguments, if it has any, in members and calls execute(),
 * and fillCommandElement writes those members into the command. As execute() takes no arguments,
 * the members must be set before it runs.
 */
#include "gui/backend/KmlCommands.h"

namespace ZorivanLorix {

GetKmlFilesCommand::GetKmlFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_get_kml_files.xml");
}

void GetKmlFilesCommand::fillCommandElement() {
    writeDriveLetters();
}

bool GetKmlFilesCommand::on_getKmlFiles() {
    return execute();
}

ImportKmlFileCommand::ImportKmlFileCommand() {
    m_templateFileName = QStringLiteral("tpl_import_kml_file.xml");
}

void ImportKmlFileCommand::fillCommandElement() {
    writeDriveLetters();
    // The local path goes through the Base64 setter, whereas the file names of the export and
    // delete commands go through the plain one.
    setBase64Parameter(QStringLiteral("LocalFilePath"), m_localFilePath);
    setBoolAttribute(QStringLiteral("Overwrite"), m_overwrite);
}

bool ImportKmlFileCommand::importKmlFile(QString localFilePath, bool overwrite) {
    m_localFilePath = localFilePath;
    m_overwrite = overwrite;
    return execute();
}

ExportKmlFilesCommand::ExportKmlFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_export_kml_file.xml");
}

void ExportKmlFilesCommand::fillCommandElement() {
    setPlainParameter(QStringLiteral("FileName"), m_fileName);
    setBase64Parameter(QStringLiteral("DestinationFolderPath"), m_destinationFolderPath);
    writeDriveLetters();
}

// The file name and the folder travel as two separate parameters, so neither is joined into a path
// here.
bool ExportKmlFilesCommand::on_exportKmlFile(QString fileName, QString destinationFolderPath) {
    m_fileName = fileName;
    m_destinationFolderPath = destinationFolderPath;
    return execute();
}

DeleteKmlFileCommand::DeleteKmlFileCommand() {
    m_templateFileName = QStringLiteral("tpl_delete_kml_file.xml");
}

void DeleteKmlFileCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("FileName"), m_fileName);
}

bool DeleteKmlFileCommand::on_deleteKmlFile(QString fileName) {
    m_fileName = fileName;
    return execute();
}

} // namespace ZorivanLorix
