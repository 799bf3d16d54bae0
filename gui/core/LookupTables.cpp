/*
 * Fills the settings store's tables from XML files and answers lookups on them from memory. Each
 * reader checks its file and the root element before it takes rows, and raises the configuration
 * error for an unusable one. Languages and countries come from two sections of the same kind of
 * document, through one shared check. A lookup that finds nothing answers false, except the one
 * for styles, which falls back to the default pair.
 */
#include "gui/core/LookupTables.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include "gui/core/CriticalError.h"
#include "gui/core/SettingsXml.h"

#include <functional>

namespace ZorivanLorix {

namespace {
QString flagPath(const QString& flagFolder, const QString& token) {
    return flagFolder + QStringLiteral("/flag_small_") + token + QStringLiteral(".png");
}

// langXRef.xml with the section the caller reads; raises the critical error otherwise.
QDomElement languageTableSection(const QString& path, const QString& section, QDomDocument& document) {
    if (!QFile::exists(path))
        raiseConfigurationError(QStringLiteral("Could not find ") + path + kReinstallApplication);
    if (!loadXmlFile(path, document))
        raiseConfigurationError(QStringLiteral("Could not parse ") + path + kReinstallApplication);
    // A wrong root or a missing section counts as a file that could not be parsed. The document
    // stays with the caller, because the returned element is a node of it.
    const QDomElement element = document.documentElement().firstChildElement(section);
    if (document.documentElement().tagName() != QLatin1String("langXRef") || element.isNull())
        raiseConfigurationError(QStringLiteral("Could not parse ") + path + kReinstallApplication);
    return element;
}
} // namespace

void LookupTables::readLanguages(const QString& path, const QString& languageFolder,
                                 const QString& flagFolder) {
    // Each row below names a translation file in this folder. The folder alone is checked, not the
    // single files.
    if (!QDir(languageFolder).exists())
        raiseConfigurationError(QStringLiteral("Could not find ") + languageFolder + kReinstallApplication);
    QDomDocument document;
    const QDomElement languages = languageTableSection(path, QStringLiteral("languages"), document);
    for (QDomElement language = languages.firstChildElement(QStringLiteral("language")); !language.isNull();
         language = language.nextSiblingElement(QStringLiteral("language"))) {
        const QString token = language.attribute(QStringLiteral("token"));
        const QString code = language.attribute(QStringLiteral("code"));
        const QString name = language.text();
        // The table is keyed by the language's name, so of two rows with the same name the first
        // one stays.
        if (m_languages.contains(name))
            continue;
        // Token "gb" with code "en" gives the flag flag_small_gb.png and the translation file
        // en.ts: flags go by token, translations by code.
        m_languages.insert(name,
                           LanguageEntry{token, code, name, flagPath(flagFolder, token),
                                         languageFolder + QLatin1Char('/') + code + QStringLiteral(".ts")});
    }
}

void LookupTables::readCountries(const QString& path, const QString& flagFolder) {
    QDomDocument document;
    const QDomElement countries = languageTableSection(path, QStringLiteral("countrys"), document);
    for (QDomElement country = countries.firstChildElement(QStringLiteral("country")); !country.isNull();
         country = country.nextSiblingElement(QStringLiteral("country"))) {
        const QString token = country.attribute(QStringLiteral("token"));
        QString currency = country.attribute(QStringLiteral("currency"));
        // A missing attribute reads as an empty string, so a country without a currency and one
        // with an empty currency both get the euro.
        if (currency.isEmpty())
            currency = QStringLiteral("EUR");
        // Rows with the same token are all kept, in file order: findCountry tells them apart by
        // their language code.
        m_countries.append(CountryEntry{token, country.attribute(QStringLiteral("code")), country.text(),
                                        currency, flagPath(flagFolder, token)});
    }
}

void LookupTables::readStyleSheets(const QString& path) {
    if (!QFile::exists(path))
        raiseConfigurationError(QString());
    QDomDocument document;
    if (!loadXmlFile(path, document) || document.documentElement().tagName() != QLatin1String("devicesData"))
        raiseConfigurationError(QStringLiteral("Could not parse") + path + kReinstallApplication);
    // Groups are taken whatever their tag is; comments and text between them are no elements and
    // are skipped.
    for (QDomNode css = document.documentElement().firstChild(); !css.isNull(); css = css.nextSibling()) {
        const QDomElement group = css.toElement();
        if (group.isNull())
            continue;
        // A missing child reads as empty text, so a group that names only one sheet is still
        // stored. resolveStyle then passes over the incomplete pair.
        const QPair<QString, QString> sheets(
            group.firstChildElement(QStringLiteral("cssFileLeftToRight")).text(),
            group.firstChildElement(QStringLiteral("cssFileRightToLeft")).text());
        const QDomElement first = group.firstChildElement(QStringLiteral("listOfDevices"))
                                      .firstChildElement(QStringLiteral("device"));
        for (QDomNode device = first; !device.isNull(); device = device.nextSibling()) {
            const QString style = device.firstChildElement(QStringLiteral("style")).text();
            // A style that is already in the table, from an earlier group or put there through
            // styleSheets(), keeps its pair.
            if (!m_styleSheets.contains(style))
                m_styleSheets.insert(style, sheets);
        }
    }
}

void LookupTables::readUploaderSettings(const QString& path) {
    QDomDocument document;
    if (!QFile::exists(path) || !loadXmlFile(path, document) ||
        document.documentElement().tagName() != QLatin1String("uploaderSettings"))
        raiseConfigurationError(QString());
    // A document of its own, so the node lives on without the file's.
    QDomDocument own;
    // Only the root's first child is kept, copied with everything below it.
    const QDomNode copy = own.importNode(document.documentElement().firstChild(), true);
    own.appendChild(copy);
    // Gives up this table's share only: a caller that still holds an earlier node keeps it.
    m_uploaderSettings.reset(new QDomNode(copy));
}

bool LookupTables::findLanguageByToken(const QString& token, LanguageEntry& entry) const {
    // The whole table is searched for the token asked for before "gb" gets its turn, so an unknown
    // token yields the "gb" row. The answer is false, with the entry untouched, only when that row
    // is missing too.
    for (const QString& wanted : {token, QStringLiteral("gb")}) {
        for (const LanguageEntry& language : m_languages) {
            if (language.token == wanted) {
                entry = language;
                return true;
            }
        }
    }
    return false;
}

// Unlike the search by token this one has no fallback: an unknown code answers false and leaves
// the entry as it was.
bool LookupTables::findLanguageByCode(const QString& code, LanguageEntry& entry) const {
    for (const LanguageEntry& language : m_languages) {
        if (language.code == code) {
            entry = language;
            return true;
        }
    }
    return false;
}

bool LookupTables::findCountry(const QString& token, const QString& userLanguageCode,
                               CountryEntry& entry) const {
    const QString languageCode = userLanguageCode.toLower();
    // Each pass goes over all rows before the next, looser one starts. With rows for "ch" in the
    // order "de", no code, "fr", a user code "FR" gets the third row and "it" the second; without
    // the row that has no code, "it" gets the "de" row, the first in the file. So false means that
    // the token is in no row.
    const std::function<bool(const CountryEntry&)> passes[] = {
        [&](const CountryEntry& country) { return country.code == languageCode; },
        [](const CountryEntry& country) { return country.code.isEmpty(); },
        [](const CountryEntry&) { return true; },
    };
    for (const auto& pass : passes) {
        for (const CountryEntry& country : m_countries) {
            if (country.token == token && pass(country)) {
                entry = country;
                return true;
            }
        }
    }
    return false;
}

// The returned name is the style that takes effect, so a caller sees from a differing name that
// the device style was not usable.
QString LookupTables::resolveStyle(const QString& deviceStyle, QPair<QString, QString>& sheets) const {
    const auto found = m_styleSheets.constFind(deviceStyle);
    if (found != m_styleSheets.constEnd() && !found->first.isEmpty() && !found->second.isEmpty()) {
        sheets = *found;
        return deviceStyle;
    }
    // Without a "default" entry the caller gets a pair of empty names, not an error.
    sheets = m_styleSheets.value(QStringLiteral("default"));
    return QStringLiteral("default");
}

} // namespace ZorivanLorix
