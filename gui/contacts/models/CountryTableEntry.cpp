/*
 * Holds one country's names and codes and tests whether a text lies within them; an empty text
 * matches whatever the field holds, so a caller sorts it out first.
 */
#include "gui/contacts/models/CountryTableEntry.h"

namespace ZorivanLorix {

CountryTableEntry::CountryTableEntry(const QString& name, const QString& iso2, const QString& iso3,
                                     int numberPosition)
    : m_name(name), m_iso2(iso2), m_iso3(iso3), m_numberPosition(numberPosition) {}

bool CountryTableEntry::nameContains(const QString& text) const {
    return m_name.contains(text, Qt::CaseInsensitive);
}

bool CountryTableEntry::iso2Contains(const QString& text) const {
    return m_iso2.contains(text, Qt::CaseInsensitive);
}

} // namespace ZorivanLorix
