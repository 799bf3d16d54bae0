#pragma once
// One contact of the contacts import: twelve texts, written as one `contact` element of the contacts
// document the device receives. Every text is stored cleaned (escapeXmlText), whatever its length: the
// device's contacts file is one line per contact with "|" between the fields.

#include <QDomElement>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <list>

namespace ZorivanLorix {

// Line breaks, tabs and "|" become blanks, then the five XML special characters become entities ("&"
// first, so an entity already in the text is escaped once more; the back end undoes them repeatedly).
QString escapeXmlText(const QString& text);

class ContactData {
public:
    QString getName() const { return m_name; }
    QString getCompany() const { return m_company; }
    QString getCountryCode() const { return m_countryCode; }
    QString getCityName() const { return m_cityName; }
    QString getCityPostal() const { return m_cityPostal; }
    QString getStreetName() const { return m_streetName; }
    QString getHouseNumber() const { return m_houseNumber; }
    QString getHomeTelephone() const { return m_homeTelephone; }
    QString getHome2Telephone() const { return m_home2Telephone; }
    QString getBusinessTelephone() const { return m_businessTelephone; }
    QString getBusiness2Telephone() const { return m_business2Telephone; }
    QString getMobileTelephone() const { return m_mobileTelephone; }

    void setName(const QString& text) { m_name = escapeXmlText(text); }
    void setCompany(const QString& text) { m_company = escapeXmlText(text); }
    void setCountryCode(const QString& text) { m_countryCode = escapeXmlText(text); }
    void setCityName(const QString& text) { m_cityName = escapeXmlText(text); }
    void setCityPostal(const QString& text) { m_cityPostal = escapeXmlText(text); }
    void setStreetName(const QString& text) { m_streetName = escapeXmlText(text); }
    void setHouseNumber(const QString& text) { m_houseNumber = escapeXmlText(text); }
    void setHomeTelephone(const QString& text) { m_homeTelephone = escapeXmlText(text); }
    void setHome2Telephone(const QString& text) { m_home2Telephone = escapeXmlText(text); }
    void setBusinessTelephone(const QString& text) { m_businessTelephone = escapeXmlText(text); }
    void setBusiness2Telephone(const QString& text) { m_business2Telephone = escapeXmlText(text); }
    void setMobileTelephone(const QString& text) { m_mobileTelephone = escapeXmlText(text); }

    // What an address-book entry must hold to be worth a place on the device: a name that is more than
    // an address suffix, a country, a city and a street.
    bool isValid() const;

    // Makes `element` a new `contact` element (in a document of its own) with the twelve texts as
    // children, empty ones included.
    void toXmlElement(QDomElement& element) const;

private:
    QString m_name;
    QString m_company;
    QString m_countryCode;
    QString m_cityName;
    QString m_cityPostal;
    QString m_streetName;
    QString m_houseNumber;
    QString m_homeTelephone;
    QString m_home2Telephone;
    QString m_businessTelephone;
    QString m_business2Telephone;
    QString m_mobileTelephone;
};

// The order of the list is the order in which the contacts are written.
using ContactPointerListPtr = boost::shared_ptr<std::list<boost::shared_ptr<ContactData>>>;

} // namespace ZorivanLorix
