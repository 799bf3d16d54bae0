#include "gui/core/ContactData.h"

#include <QDomDocument>

namespace ZorivanLorix {

QString escapeXmlText(const QString& text) {
    if (text.isEmpty())
        return text;
    QString cleaned = text;
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breaker : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t'), QChar(u'|')})
        cleaned.replace(breaker, QChar(u' '));
    // Two sequences that address books wrote when they stored UTF-8 as single bytes.
    cleaned.replace(QStringLiteral(u"\u00EF\u00AC\u0082"), QStringLiteral("ss"));
    cleaned.replace(QStringLiteral(u"\u00E2\u0080\u00A0"), QStringLiteral(" "));
    cleaned.replace(QChar(u'&'), QStringLiteral("&amp;"));
    cleaned.replace(QChar(u'<'), QStringLiteral("&lt;"));
    cleaned.replace(QChar(u'>'), QStringLiteral("&gt;"));
    cleaned.replace(QChar(u'"'), QStringLiteral("&quot;"));
    cleaned.replace(QChar(u'\''), QStringLiteral("&#39;"));
    return cleaned;
}

bool ContactData::isValid() const {
    if (m_name.simplified().isEmpty())
        return false;
    // An entry without a name of its own still carries the suffix its address added.
    if (m_name == QLatin1String(" - Home") || m_name == QLatin1String(" - Work"))
        return false;
    return !m_countryCode.isEmpty() && !m_cityName.isEmpty() && !m_streetName.simplified().isEmpty();
}

void ContactData::toXmlElement(QDomElement& element) const {
    // The element outlives this call, so its document must too: a node whose document is gone points
    // at freed memory.
    static QDomDocument document;
    element = document.createElement(QStringLiteral("contact"));
    const std::pair<const char*, const QString*> children[] = {
        {"name", &m_name},
        {"company", &m_company},
        {"countryCode", &m_countryCode},
        {"cityName", &m_cityName},
        {"cityPostal", &m_cityPostal},
        {"streetName", &m_streetName},
        {"houseNumber", &m_houseNumber},
        {"homeTelephone", &m_homeTelephone},
        {"home2Telephone", &m_home2Telephone},
        {"businessTelephone", &m_businessTelephone},
        {"business2Telephone", &m_business2Telephone},
        {"mobileTelephone", &m_mobileTelephone},
    };
    for (const auto& [name, text] : children) {
        QDomElement child = document.createElement(QLatin1String(name));
        child.appendChild(document.createTextNode(*text));
        element.appendChild(child);
    }
}

} // namespace ZorivanLorix
