#pragma once
// The compiled-in country table of the contacts import (":/Resources/Countries.xml"): turns the
// country text of an address into the three-letter code the device keeps and tells where the country
// writes the house number. A country it cannot place is the user's settings country. Lookups are
// substring tests in file order, first hit.

#include <QString>
#include <vector>

#include "gui/contacts/models/CountryTableEntry.h"
#include "gui/core/ProgramPeers.h"

namespace ZorivanLorix {

class CountryTable {
public:
    enum SearchKind { ByName, ByIso2 };

    // The settings store is the program's where none is given.
    explicit CountryTable(const ProgramPeers& managers = {});

    QString iso3ForName(const QString& text) const;
    QString iso3ForIso2(const QString& text) const;
    int numberPositionForName(const QString& text) const;
    // The iso3 of the settings country; empty when that is empty or unknown.
    QString defaultIso3() const;
    // The first entry whose field contains the text (ignoring case); null for an empty text or no hit.
    const CountryTableEntry* find(SearchKind kind, const QString& text) const;

    int size() const { return static_cast<int>(m_entries.size()); }

private:
    // A resource that is missing or broken leaves the table empty: every lookup takes its fallback.
    void load();

    ProgramPeers m_peers;
    std::vector<CountryTableEntry> m_entries;
};

} // namespace ZorivanLorix
