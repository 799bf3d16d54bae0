#include "gui/core/ContactData.h"

#include <QDomDocument>

namespace ZorivanLorix {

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
