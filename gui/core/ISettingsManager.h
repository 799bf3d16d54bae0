#pragma once
// The settings store as every GUI component sees it: copies of the settings, the user's settings to
// change, the lookup tables and the program's folders. The program's one store registers itself when it
// is made (SettingsManager::instance), so that what lies below the store (its log) reaches it here.

#include <QDomNode>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <boost/shared_ptr.hpp>

#include "gui/core/Registration.h"
#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

class ISettingsManager : public QObject, public Registration<ISettingsManager> {
    Q_OBJECT
public:
    ~ISettingsManager() override = default;

    // The whole start: folders, configuration files, user settings, tables, translator, start file.
    // Raises the critical error on any failure.
    virtual void init(QMap<QString, QTranslator*>* translators) = 0;
    virtual PathSettingsRecord getPathSettings() = 0;
    virtual ServerUrlRecord getServerUrls() = 0;
    virtual AppVersionInfo getApplicationVersion() = 0;
    virtual GeneralSettingsRecord getGeneralSettings() = 0;
    virtual UserSettingsRecord getUserSettings() = 0;
    virtual FileManagerSettingsRecord getFileManagerSettings() = 0;
    virtual AllSettingsRecord getAllSettings() = 0;
    // Stores the record, switches the language when it changed and writes the user settings file.
    virtual void setUserSettings(const UserSettingsRecord& settings) = 0;
    virtual LanguageTable getLanguages() = 0;
    virtual CountryEntryList getCountries() = 0;
    virtual void setResolvedSite(const QString& site) = 0;
    virtual bool findLanguageByToken(const QString& token, LanguageEntry& entry) = 0;
    virtual bool findCountry(const QString& token, CountryEntry& entry) = 0;
    virtual bool findLanguageByCode(const QString& code, LanguageEntry& entry) = 0;
    // Back to the default folder (made and write-tested); the file keeps the old one until the next write.
    virtual void resetTemporaryPath() = 0;
    virtual void resetBackupPath() = 0;
    virtual QString getDefaultTemporaryPath() = 0;
    virtual QString getDefaultBackupPath() = 0;
    virtual bool isClientTypeForMis(const QString& clientType) = 0;
    // The style-sheet file for the device style (the default one for an unknown style, which then
    // becomes the user's style).
    virtual QString getStyleSheets(const QString& deviceStyle) = 0;
    virtual void removeWorkFolders() = 0;
    virtual boost::shared_ptr<QDomNode> getUploaderSettings() = 0;
    // Makes the folder when missing and proves a file can be written there; raises the critical error
    // otherwise.
    virtual void testWriteProtection(const QString& folder) = 0;
};

} // namespace ZorivanLorix
