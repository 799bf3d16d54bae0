/*
 * Answers settings queries from public record fields kept in memory: a test changes a field, and
 * the matching getter returns a copy of its value at the next call. Two setters write into the
 * same fields, so the test also sees what the code under test stored. The remaining methods do
 * nothing or give fixed empty or false answers.
 */
#pragma once
// What the query manager reads, set by a test: the settings store's addresses, version and user
// settings, the current device and registration.

#include <QString>

#include "tests/support/gui/DeviceManagerDouble.h"
#include "gui/core/ISettingsManager.h"

namespace ZorivanLorix {

class SettingsDouble : public ISettingsManager {
public:
    ServerUrlRecord urls;
    AppVersionInfo version;
    GeneralSettingsRecord general;
    UserSettingsRecord user;
    PathSettingsRecord paths;
    FileManagerSettingsRecord files;

    // The other records stay default-constructed, so a test that needs server addresses fills
    // `urls` itself.
    SettingsDouble() {
        version.version = QStringLiteral("3.5.1");
        version.build = QStringLiteral("build.26");
        version.platformName = QStringLiteral("UPD_WIN");
        user.languageToken = QStringLiteral("en");
        user.country = QStringLiteral("GB");
    }

    // The translator map is neither kept nor deleted; it stays the caller's.
    void init(QMap<QString, QTranslator*>*) override {}
    PathSettingsRecord getPathSettings() override { return paths; }
    ServerUrlRecord getServerUrls() override { return urls; }
    AppVersionInfo getApplicationVersion() override { return version; }
    GeneralSettingsRecord getGeneralSettings() override { return general; }
    UserSettingsRecord getUserSettings() override { return user; }
    FileManagerSettingsRecord getFileManagerSettings() override { return files; }
    // Not assembled from the fields: a changed `user` shows in getUserSettings() but not here.
    AllSettingsRecord getAllSettings() override { return AllSettingsRecord(); }
    // Replaces the whole record, so a partly filled one also drops the "en" and "GB" set at
    // construction.
    void setUserSettings(const UserSettingsRecord& settings) override { user = settings; }
    LanguageTable getLanguages() override { return LanguageTable(); }
    CountryEntryList getCountries() override { return CountryEntryList(); }
    void setResolvedSite(const QString& site) override { urls.resolvedSite = site; }
    // Fails even for "en", the token `user` starts with, and leaves the output entry untouched.
    bool findLanguageByToken(const QString&, LanguageEntry&) override { return false; }
    bool findCountry(const QString&, CountryEntry&) override { return false; }
    bool findLanguageByCode(const QString&, LanguageEntry&) override { return false; }
    void resetTemporaryPath() override {}
    void resetBackupPath() override {}
    QString getDefaultTemporaryPath() override { return QString(); }
    QString getDefaultBackupPath() override { return QString(); }
    bool isClientTypeForMis(const QString&) override { return false; }
    QString getStyleSheets(const QString&) override { return QString(); }
    void removeWorkFolders() override {}
    // The pointer is null, so a caller has to test it before use.
    boost::shared_ptr<QDomNode> getUploaderSettings() override { return boost::shared_ptr<QDomNode>(); }
    void testWriteProtection(const QString&) override {}
};

} // namespace ZorivanLorix
