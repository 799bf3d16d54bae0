#pragma once
// Splits the street line of an address into street and house number, the way the country writes it:
// number position 1 number before the street, 2 number after the street, 3 number before the street
// read from the end of the line (unit numbers in front, postcode behind); any other position leaves
// the line whole. Each address is parsed on a copy of the shared prototype.

#include <QString>
#include <QStringList>
#include <utility>

namespace ZorivanLorix {

class AddressParser {
public:
    // The shared prototype, with its token table; callers parse on a copy.
    static const AddressParser& prototype();

    // Both parse the line only when it differs from the line of the last parse on this parser (the
    // number position is not part of that test) and return that parse's result.
    QString houseNumber(const QString& line, int numberPosition);
    QString street(const QString& line, int numberPosition);

    static QString trimSeparators(const QString& text);
    static QString numberText(int n);

    int tokenCount() const { return m_tokens.size(); }

private:
    AddressParser();

    using Split = std::pair<QString, QString>; // street, house number

    void parseIfNew(const QString& line, int numberPosition);
    void parse(int numberPosition);
    Split parseBeforeStreet(const QString& line) const;
    Split parseAfterStreet(const QString& line) const;
    Split parseAfterStreet2(const QString& line) const;

    static void punctuationPass(QString& text);
    void innerPass(QString& text) const;
    void prefixPass(QString& text) const;
    void suffixPass(QString& text) const;

    QStringList m_tokens;
    QString m_currentLine;
    QString m_rememberedLine;
    QString m_rememberedStreet;
    QString m_rememberedHouseNumber;
};

} // namespace ZorivanLorix
