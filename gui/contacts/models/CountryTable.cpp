/*
 * Loads the countries from the compiled-in XML once, in the constructor, and answers lookups from
 * memory. The lookups go through find, which gives the first matching entry; the two code lookups
 * fall back to the settings country, the house number lookup to 0.
 */
#include "gui/contacts/models/CountryTable.h"

#include <QDomDocument>
#include <QFile>

#include "gui/core/GuardedXml.h"
#include "gui/core/ISettingsManager.h"

// The table sits in this static library; nothing else would pull it in.
static void initialiseCountryResources() {
    // The macro declares a function of the global namespace, so this must stay outside
    // ZorivanLorix.
    Q_INIT_RESOURCE(countries);
}

namespace ZorivanLorix {

namespace {

int numberPositionOf(const QString& text) {
    // "hpf_AfterStreet2" also contains "hpf_AfterStreet", so it is tested first.
    if (text.contains(QLatin1String("hpf_AfterStreet2")))
        return 3;
    if (text.contains(QLatin1String("hpf_AfterStreet"), Qt::CaseInsensitive))
        return 2;
    if (text.contains(QLatin1String("hpf_BeforeStreet"), Qt::CaseInsensitive))
        return 1;
    return 0;
}

// A missing child element gives an empty text, so its country is still entered.
QString childText(const QDomElement& country, const char* name) {
    return country.firstChildElement(QLatin1String(name)).text();
}

} // namespace

CountryTable::CountryTable(const ProgramPeers& managers) : m_peers(managers) {
    load();
}

void CountryTable::load() {
    initialiseCountryResources();
    QFile file(QStringLiteral(":/Resources/Countries.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    const bool parsed = readGuardedXml(&file, XmlKind::ProgramFile, document);
    file.close();
    if (!parsed)
        return;
    for (QDomElement country = document.documentElement().firstChildElement(QStringLiteral("Country"));
         !country.isNull(); country = country.nextSiblingElement(QStringLiteral("Country"))) {
        m_entries.emplace_back(childText(country, "Name"), childText(country, "ISO2"),
                               childText(country, "ISO3"), numberPositionOf(childText(country, "NumberPos")));
    }
}

const CountryTableEntry* CountryTable::find(SearchKind kind, const QString& text) const {
    // Every string contains the empty one, so without this test an empty text would hit the first
    // country.
    if (text.isEmpty())
        return nullptr;
    for (const CountryTableEntry& entry : m_entries) {
        // The field has to contain the text, not the reverse: "german" hits "Germany", "Germany
        // West" does not.
        if (kind == ByName ? entry.nameContains(text) : entry.iso2Contains(text))
            return &entry;
    }
    return nullptr;
}

QString CountryTable::iso3ForName(const QString& text) const {
    const CountryTableEntry* entry = find(ByName, text);
    return entry ? entry->iso3() : defaultIso3();
}

QString CountryTable::iso3ForIso2(const QString& text) const {
    const CountryTableEntry* entry = find(ByIso2, text);
    return entry ? entry->iso3() : defaultIso3();
}

int CountryTable::numberPositionForName(const QString& text) const {
    const CountryTableEntry* entry = find(ByName, text);
    return entry ? entry->numberPosition() : 0;
}

QString CountryTable::defaultIso3() const {
    ISettingsManager* settings = m_peers.filled(ProgramPeers::Settings).settings;
    // The settings are fetched at each call rather than kept. This asks find directly, since
    // iso3ForIso2 would come back here without end for an unknown country.
    const CountryTableEntry* entry = find(ByIso2, settings->getUserSettings().country);
    return entry ? entry->iso3() : QString();
}

} // namespace ZorivanLorix
