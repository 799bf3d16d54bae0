/*
 * Cuts a street line into street and house number with one of three scans, chosen by the number
 * position. The first two scans find the number from the left and then clean the street with the
 * punctuation and token passes; the third reads from the right and uses no tokens. The last line
 * and its result are remembered, so asking for the number and then the street of one line costs a
 * single parse. That memory makes a parser stateful, which is why the shared prototype is const
 * and work is done on copies.
 */
#include "gui/contacts/models/AddressParser.h"

namespace ZorivanLorix {

namespace {

// ASCII digits only, unlike QChar::isDigit, which also accepts other scripts; the digit tokens
// match the same ten characters.
bool isDigit(QChar c) {
    return c >= QChar(u'0') && c <= QChar(u'9');
}

const QChar kBlank(u' ');

// Street-type abbreviations and compass points that the first two styles strip from the street; in
// the token table they follow the ten digits.
const char* const kStreetTokens[] = {
    "Av",   "Al",  "All",   "Ave", "Az",  "B",    "Bc",   "Bd",   "Bda",  "Bgo",  "Blvd", "Br",    "C",
    "Ca",   "Cam", "Cc",    "Cd",  "Cda", "Cf",   "Clla", "Co",   "Cr",   "Cso",  "Cta",  "Cte",   "Ctra",
    "Cv",   "Dr",  "Estr",  "Gal", "Gta", "H",    "I",    "Ito",  "Lg",   "Lgo",  "P",    "Pc",    "Pj",
    "Pje",  "Pl",  "Ple",   "Pr",  "Pro", "Prom", "Pte",  "Ptge", "Ptta", "Pzza", "R",    "Racdo", "Rbla",
    "PdPt", "Pda", "Rd-Pt", "Riv", "Rte", "Sq",   "Sta",  "Str",  "Tsse", "V",    "Vle",  "Vlo",   "Vto",
    "N",    "S",   "E",     "W",   "NE",  "NW",   "SE",   "SW",
};

} // namespace

// Built on the first call. A copy shares the token table through Qt's implicit sharing and starts
// without a remembered line.
const AddressParser& AddressParser::prototype() {
    static const AddressParser parser;
    return parser;
}

AddressParser::AddressParser() {
    for (int digit = 0; digit <= 9; ++digit)
        m_tokens << numberText(digit);
    for (const char* token : kStreetTokens)
        m_tokens << QLatin1String(token);
}

QString AddressParser::numberText(int n) {
    return QString::number(n);
}

// Line breaks are cut at the end only. A text made up of blanks, dashes and slashes comes back
// empty, which parse() takes as "no street found".
QString AddressParser::trimSeparators(const QString& text) {
    auto leading = [](QChar c) {
        return c == u'-' || c == u' ' || c == u'/' || c == u'\t' || c == QChar(0x00A0);
    };
    auto trailing = [&](QChar c) { return leading(c) || c == u'\r' || c == u'\n'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && leading(text.at(begin)))
        ++begin;
    while (end > begin && trailing(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString AddressParser::houseNumber(const QString& line, int numberPosition) {
    parseIfNew(line, numberPosition);
    return m_rememberedHouseNumber;
}

QString AddressParser::street(const QString& line, int numberPosition) {
    parseIfNew(line, numberPosition);
    return m_rememberedStreet;
}

void AddressParser::parseIfNew(const QString& line, int numberPosition) {
    m_currentLine = line;
    // An empty line equals the initial remembered line and is not parsed on a fresh parser; the
    // remembered results are then still empty, as they should be.
    if (m_currentLine != m_rememberedLine) {
        parse(numberPosition);
        m_rememberedLine = m_currentLine;
    }
}

void AddressParser::parse(int numberPosition) {
    Split split;
    if (numberPosition == 1)
        split = parseBeforeStreet(m_currentLine);
    else if (numberPosition == 2)
        split = parseAfterStreet(m_currentLine);
    else if (numberPosition == 3)
        split = parseAfterStreet2(m_currentLine);
    // An unknown number position leaves the split empty and so ends in the other branch. So does a
    // line with nothing but a number: "12" at position 2 stays the street "12", with no house
    // number.
    if (!split.first.isEmpty()) {
        m_rememberedStreet = split.first;
        m_rememberedHouseNumber = split.second;
    } else {
        // Nothing left of the street: the line stays whole, as the user wrote it.
        m_rememberedStreet = m_currentLine;
        m_rememberedHouseNumber.clear();
    }
}

void AddressParser::punctuationPass(QString& text) {
    // A mark before a blank is dropped and any other becomes a blank, so "Av. Roma" and "Av.Roma"
    // both turn into "Av Roma". Each turn takes one mark out, which ends the inner loop.
    for (const QChar mark : {QChar(u','), QChar(u';'), QChar(u':'), QChar(u'.')}) {
        for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark)) {
            if (at + 1 < text.size() && text.at(at + 1) == kBlank)
                text.remove(at, 1);
            else
                text[at] = kBlank;
        }
    }
}

void AddressParser::innerPass(QString& text) const {
    for (const QString& token : m_tokens) {
        const QString framed = kBlank + token + kBlank;
        const qsizetype at = text.indexOf(framed);
        if (at >= 0)
            text.remove(at, framed.size());
    }
}

// One walk in table order: after a removal only later tokens are tried on the new beginning. "Cr
// Sta Maria" loses both abbreviations here, "Sta Cr Maria" only the first.
void AddressParser::prefixPass(QString& text) const {
    for (const QString& token : m_tokens) {
        if (text.startsWith(token + kBlank))
            text.remove(0, token.size() + 1);
    }
}

void AddressParser::suffixPass(QString& text) const {
    for (const QString& token : m_tokens) {
        if (text.endsWith(token))
            text.chop(token.size());
    }
}

// "12 Av. Roma" gives number 12 and the rest "Av. Roma"; the punctuation pass makes it "Av Roma"
// and the prefix pass leaves "Roma".
AddressParser::Split AddressParser::parseBeforeStreet(const QString& line) const {
    QString work = line;
    QString number;
    bool inDigits = false;
    bool digitsDone = false;
    for (qsizetype i = 0; i < work.size(); ++i) {
        const QChar c = work.at(i);
        if (inDigits && c == kBlank) {
            // Drops everything up to the blank that closes the number. The loop has to stop here,
            // because its index belongs to the text before the cut.
            work.remove(0, i + 1);
            break;
        }
        if (!digitsDone && isDigit(c)) {
            number += c;
            inDigits = true;
        } else if (inDigits) {
            digitsDone = true;
        }
    }
    // A number at the end of the line is no leading house number; it stays in the street.
    const qsizetype at = work.indexOf(number);
    if (!number.isEmpty() && at >= 0 && at + number.size() == work.size())
        number.clear();
    // Goes before the token passes: they look for tokens next to blanks, so "Av." would not match
    // "Av".
    punctuationPass(work);
    innerPass(work);
    prefixPass(work);
    suffixPass(work);
    return {trimSeparators(work), number};
}

// "Via Roma 12, 3" gives number 12; the cut at the blank behind it leaves "Via Roma 12,", and the
// passes and the digit removal reduce that to "Via Roma".
AddressParser::Split AddressParser::parseAfterStreet(const QString& line) const {
    QString work = line;
    QString number;
    qsizetype afterNumber = line.size();
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!isDigit(line.at(i)))
            continue;
        qsizetype end = i;
        while (end < line.size() && isDigit(line.at(end)))
            ++end;
        number = line.mid(i, end - i);
        afterNumber = end;
        break;
    }
    // Whatever follows the house number (a floor, a flat) is not part of the street.
    const qsizetype blank = line.indexOf(kBlank, afterNumber);
    if (blank >= 0)
        work.truncate(blank);
    punctuationPass(work);
    prefixPass(work);
    innerPass(work);
    suffixPass(work);

    // An ordinal such as "5th" is lifted out before the digits are removed and put back
    // afterwards; otherwise "th" alone would remain.
    QString ordinal;
    for (qsizetype i = 0; i < work.size(); ++i) {
        if (!isDigit(work.at(i)))
            continue;
        const QString letters = work.mid(i + 1, 2);
        if (letters == QLatin1String("st") || letters == QLatin1String("nd") ||
            letters == QLatin1String("rd") || letters == QLatin1String("th")) {
            ordinal = work.mid(i, 3);
            work.remove(i, 3);
        }
        break;
    }
    for (int digit = 0; digit <= 9; ++digit) {
        const QString text = numberText(digit);
        // For "Main 12b" the 1 goes alone, leaving "Main 2b"; then the 2 is second to last and
        // takes the b with it.
        for (qsizetype at = work.indexOf(text); at >= 0; at = work.indexOf(text)) {
            // A digit with one character after it is the end of a house number such as 12b.
            work.remove(at, work.size() - at == 2 ? 2 : 1);
        }
    }
    work += ordinal;
    return {trimSeparators(work), number};
}

// Reads "3/12 Main Street 2000" backwards: 2000 is skipped, "Main Street" collected up to the next
// digit, then 12 up to the slash. A line of digits alone never leaves the first phase and gives an
// empty street.
AddressParser::Split AddressParser::parseAfterStreet2(const QString& line) const {
    enum Phase { Trailing, Street, Number };
    Phase phase = Trailing;
    QString street;
    QString number;
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        const QChar c = line.at(i);
        if (phase == Trailing) {
            if (isDigit(c))
                continue; // a postcode behind the street
            phase = Street;
        }
        if (phase == Street) {
            // Ends the whole scan, so text above the line break is not read.
            if (c == u'\r' || c == u'\n')
                break;
            if (isDigit(c)) {
                phase = Number;
                number.prepend(c);
            } else {
                street.prepend(c);
            }
            continue;
        }
        if (!isDigit(c))
            break; // a unit number and its slash stay out
        number.prepend(c);
    }
    return {trimSeparators(street), trimSeparators(number)};
}

} // namespace ZorivanLorix
