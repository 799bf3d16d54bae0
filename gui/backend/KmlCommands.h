/*
 * Gives each KML operation its own command class, and each call the same path: arguments into
 * private members, then execute(), with fillCommandElement reading the members back. The members
 * outlive the call, so an entry method has to set all of them.
 */
#pragma once
// The commands on the KML track files of the device.

#include "gui/backend/Command.h"

namespace ZorivanLorix {

class GetKmlFilesCommand : public Command {
    Q_OBJECT
public:
    GetKmlFilesCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_getKmlFiles();
};

class ImportKmlFileCommand : public Command {
    Q_OBJECT
public:
    ImportKmlFileCommand();
    void fillCommandElement() override;
    // A plain method, not a slot as in the other three classes, so connections made with the
    // SLOT() macro cannot reach it.
    bool importKmlFile(QString localFilePath, bool overwrite);

private:
    QString m_localFilePath;
    bool m_overwrite = false;
};

class ExportKmlFilesCommand : public Command {
    Q_OBJECT
public:
    ExportKmlFilesCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_exportKmlFile(QString fileName, QString destinationFolderPath);

private:
    QString m_fileName;
    QString m_destinationFolderPath;
};

class DeleteKmlFileCommand : public Command {
    Q_OBJECT
public:
    DeleteKmlFileCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_deleteKmlFile(QString fileName);

private:
    QString m_fileName;
};

} // namespace ZorivanLorix
