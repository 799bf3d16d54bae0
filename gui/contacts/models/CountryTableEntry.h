#pragma once
// One country of the contacts import's country table.

#include <QString>

namespace ZorivanLorix {

class CountryTableEntry {
public:
    CountryTableEntry(const QString& name, const QString& iso2, const QString& iso3, int numberPosition);

    QString iso3() const { return m_iso3; }
    // Where the country writes the house number, in the address parser's terms (0: no rule).
    int numberPosition() const { return m_numberPosition; }

    // Substring tests, ignoring case.
    bool nameContains(const QString& text) const;
    bool iso2Contains(const QString& text) const;

private:
    // The English name, followed by "|" and alternative names in several languages where it has them.
    QString m_name;
    QString m_iso2;
    QString m_iso3;
    int m_numberPosition;
};

} // namespace ZorivanLorix
