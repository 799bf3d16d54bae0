#pragma once
// The compiled-in tables of the settings store: languages and countries (langXRef.xml), style sheets per
// device style (CssSettings.xml and app.xml's default pair) and the device files of report uploads
// (UploaderSettings.xml).

#include <QDomNode>
#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

class LookupTables {
public:
    // Each raises the critical error (after its log line, where it has one) when the file is unusable.
    void readLanguages(const QString& path, const QString& languageFolder, const QString& flagFolder);
    void readCountries(const QString& path, const QString& flagFolder);
    void readStyleSheets(const QString& path);
    void readUploaderSettings(const QString& path);

    const LanguageTable& languages() const { return m_languages; }
    const CountryEntryList& countries() const { return m_countries; }
    StyleSheetTable& styleSheets() { return m_styleSheets; }
    boost::shared_ptr<QDomNode> uploaderSettings() const { return m_uploaderSettings; }

    bool findLanguageByToken(const QString& token, LanguageEntry& entry) const;
    bool findLanguageByCode(const QString& code, LanguageEntry& entry) const;
    // The row for the user's language first, then the one without a language, then any.
    bool findCountry(const QString& token, const QString& userLanguageCode, CountryEntry& entry) const;
    // The style whose sheets apply to the device style: its own when both files are named, else
    // "default"; `sheets` gets the pair.
    QString resolveStyle(const QString& deviceStyle, QPair<QString, QString>& sheets) const;

private:
    LanguageTable m_languages;
    CountryEntryList m_countries;
    StyleSheetTable m_styleSheets;
    boost::shared_ptr<QDomNode> m_uploaderSettings;
};

} // namespace ZorivanLorix
