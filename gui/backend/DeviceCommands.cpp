/*
 * Sets up the commands that query devices, remove one and upload files. The constructors name the
 * XML template, and fillCommandElement() writes the command's parameters from members, since it
 * takes no arguments. The starting methods therefore store what they were given first and call
 * execute() last.
 */
#include "gui/backend/DeviceCommands.h"

#include <QUrl>

#include "gui/core/IGuiLogger.h"
#include "gui/core/ISettingsManager.h"

namespace ZorivanLorix {

GetInfoCommand::GetInfoCommand() {
    m_templateFileName = QStringLiteral("tpl_get_info.xml");
}

// No windows7 attribute: the back end counts a missing one as "not that system".
void GetInfoCommand::fillCommandElement() {
    // The attribute is written for both states, so a value already in the template is replaced and
    // does not decide the run.
    if (!m_commandElement.isNull())
        m_commandElement.setAttribute(QStringLiteral("computeMapsInfo"),
                                      m_computeMapsInfo ? QStringLiteral("1") : QStringLiteral("0"));
}

bool GetInfoCommand::getInfo(bool computeMapsInfo) {
    m_computeMapsInfo = computeMapsInfo;
    return execute();
}

RemoveDeviceCommand::RemoveDeviceCommand() {
    m_templateFileName = QStringLiteral("tpl_remove_device.xml");
}

void RemoveDeviceCommand::fillCommandElement() {
    writeDriveLetters();
}

UploadFilesCommand::UploadFilesCommand() {
    m_templateFileName = QStringLiteral("tpl_upload_files.xml");
}

void UploadFilesCommand::fillCommandElement() {
    writeDriveLetters();
    setPlainParameter(QStringLiteral("UploadURL"), m_uploadUrl);
    // The settings may give no node or a null one; the command then goes out without uploader
    // settings.
    const boost::shared_ptr<QDomNode> uploaderSettings = m_settingsManager->getUploaderSettings();
    if (uploaderSettings && !uploaderSettings->isNull())
        appendToCommand(*uploaderSettings);
}

bool UploadFilesCommand::on_uploadFiles(QString uploadUrl) {
    // The address may carry the upload account's credentials; the log never does.
    m_logger->addEntry(QStringLiteral("Url for upload: ") + QUrl(uploadUrl).toString(QUrl::RemoveUserInfo));
    // The full address is stored, user info included; only the logged copy is stripped.
    m_uploadUrl = uploadUrl;
    return execute();
}

} // namespace ZorivanLorix
