/*
 * Turns a flat table of names and texts into a small XML document and back, and maps short locale
 * names to the codes written into it. Writing and reading are not exact mirrors: the locale is
 * converted on the way out and left as it stands on the way in. A record written with en-US
 * therefore comes back with eng-USA.
 */
#include "gui/core/ActionXml.h"

#include <QDomDocument>
#include <QDomElement>

#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {

QString writeActionXml(const ActionRecord& record) {
    // The declaration is written as it stands (Qt's own serialisation would requote it).
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    QDomDocument document;
    document.setContent(QStringLiteral("<lorixAction></lorixAction>"));
    QDomElement root = document.documentElement();
    // Each key becomes a tag name, so it has to be a valid XML name. Values go in as text nodes,
    // so characters such as the ampersand are escaped.
    for (const auto& [key, value] : record) {
        QDomElement element = document.createElement(key);
        element.appendChild(
            document.createTextNode(key == QLatin1String("locale") ? toDeviceLocaleCode(value) : value));
        root.appendChild(element);
    }
    return declaration + document.toString(1);
}

QString toDeviceLocaleCode(const QString& locale) {
    struct Entry {
        const char* language;
        const char* country; // the country that selects `special`, or null
        const char* special;
        const char* otherwise;
    };
    static const Entry table[] = {
        {"en", "US", "eng-USA", "eng-GBR"}, {"de", nullptr, nullptr, "ger-DEU"},
        {"fr", "CA", "fre-CAN", "fre-FRA"}, {"es", "MX", "spa-MEX", "spa-ESP"},
        {"it", nullptr, nullptr, "ita-ITA"}, {"nl", "BE", "dut-BEL", "dut-NLD"},
        {"pt", "BR", "por-BRA", "por-PRT"}, {"sv", nullptr, nullptr, "swe-SWE"},
        {"da", nullptr, nullptr, "dan-DNK"}, {"fi", nullptr, nullptr, "fin-FIN"},
        {"no", nullptr, nullptr, "nob-NOR"}, {"cs", nullptr, nullptr, "cze-CZE"},
        {"tr", nullptr, nullptr, "tur-TUR"}, {"pl", nullptr, nullptr, "pol-POL"},
        {"hu", nullptr, nullptr, "hun-HUN"}, {"el", nullptr, nullptr, "gre-GRC"},
        {"lt", nullptr, nullptr, "lit-LTU"}, {"ro", nullptr, nullptr, "rum-ROU"},
        {"ru", nullptr, nullptr, "rus-RUS"}, {"sl", nullptr, nullptr, "slv-SVN"},
        {"sk", nullptr, nullptr, "slo-SVK"}, {"lv", nullptr, nullptr, "lav-LVA"},
        {"bg", nullptr, nullptr, "bul-BGR"}, {"hr", nullptr, nullptr, "scr-HRV"},
        {"ab", nullptr, nullptr, "ara-ARA"},
    };
    // Five characters are the least that hold language, separator and country: "de" alone gives
    // eng-GBR, not ger-DEU.
    if (locale.size() < 5)
        return QStringLiteral("eng-GBR");
    // Matching is case-sensitive and the separator is not looked at. "fr-CA" gives fre-CAN, while
    // "fr-BE" finds the same row and gives fre-FRA. The input has to be the short form: "eng-USA"
    // would split into "en" and "-U" and give eng-GBR.
    const QString language = locale.mid(0, 2);
    const QString country = locale.mid(3, 2);
    for (const Entry& entry : table) {
        if (language != QLatin1String(entry.language))
            continue;
        const bool special = entry.country && country == QLatin1String(entry.country);
        return QLatin1String(special ? entry.special : entry.otherwise);
    }
    return QStringLiteral("eng-GBR");
}

ActionRecord parseActionXml(const QByteArray& text) {
    ActionRecord record;
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::DeviceFile, document))
        return record;
    // A tag that occurs twice keeps its last text.
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        record[element.tagName()] = element.text();
    return record;
}

} // namespace ZorivanLorix
