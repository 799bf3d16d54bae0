#include "cli/data/BackupListJob.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <vector>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/data/BackupDescription.h"

namespace ZorivanLorix {

BackupListJob::BackupListJob() = default;

BackupListJob::~BackupListJob() {
    m_backups.Clear();
    m_rootName.clear();
    m_scanned = false;
}

int BackupListJob::scanBackups() {
    const std::wstring root = backupFolder();
    // A backup a killed run left aside is listed again; removing leftovers is left to the next backup,
    // which a listing should not be slowed down by.
    recoverBackupWorkFolders(root, false);
    forEachBackupDescription(
        root, [&](const std::wstring& name, const std::string& text, const StoredDescription& description) {
            // A description without its file list is no description the system writes: every reader
            // takes it as unreadable. The answer carries the backup element as it stands.
            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* backup = nullptr;
            if (isCompleteBackup(description, joinPath(root, name)) && parseXmlText(document, text) &&
                (backup = descriptionBackupElement(document)) != nullptr) {
                m_backups.InsertEndChild(backup->DeepClone(&m_backups));
            }
            return true;
        });
    m_scanned = true;
    return 0;
}

int BackupListJob::backupCount() const {
    int count = 0;
    for (const tinyxml2::XMLElement* e = m_backups.FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++count;
    }
    return count;
}

void BackupListJob::readRootName() {
    m_rootName = StatusXml::instance().name();
    if (m_rootName.empty()) {
        m_rootName = exeFileName(L"\\");
        const std::size_t dot = m_rootName.rfind(L'.');
        if (dot != std::wstring::npos) {
            m_rootName.erase(dot);
        }
    }
}

int BackupListJob::writeResponse() {
    if (!m_scanned) {
        return 1;
    }
    readRootName();
    const std::wstring answerPath = joinPath(workFolderPath(), statusFilePrefix + m_rootName + L".xml");
    tinyxml2::XMLDocument answer;
    addUtf8Declaration(answer);
    tinyxml2::XMLElement* root = answer.NewElement(toUtf8(m_rootName).c_str());
    answer.InsertEndChild(root);
    for (const tinyxml2::XMLElement* backup = m_backups.FirstChildElement(); backup;
         backup = backup->NextSiblingElement()) {
        root->InsertEndChild(backup->DeepClone(&answer));
    }
    if (writeAnswerDocument(answer)) {
        return 0;
    }
    StatusValues values;
    if (!useSharedMemory) {
        values.emplace_back(fileKey, shownPath(answerPath));
    }
    StatusXml::instance().reportFailure({100, L"The backup xml description could not be saved!"},
                                        exitCodeBackupListNotSaved, values);
    return -1;
}

} // namespace ZorivanLorix
