#pragma once
// One contact of the contacts import: twelve texts, written as one `contact` element of the contacts
// document the device receives.

#include <QDomElement>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <list>

namespace ZorivanLorix {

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

    void setName(const QString& text) { m_name = text; }
    void setCompany(const QString& text) { m_company = text; }
    void setCountryCode(const QString& text) { m_countryCode = text; }
    void setCityName(const QString& text) { m_cityName = text; }
    void setCityPostal(const QString& text) { m_cityPostal = text; }
    void setStreetName(const QString& text) { m_streetName = text; }
    void setHouseNumber(const QString& text) { m_houseNumber = text; }
    void setHomeTelephone(const QString& text) { m_homeTelephone = text; }
    void setHome2Telephone(const QString& text) { m_home2Telephone = text; }
    void setBusinessTelephone(const QString& text) { m_businessTelephone = text; }
    void setBusiness2Telephone(const QString& text) { m_business2Telephone = text; }
    void setMobileTelephone(const QString& text) { m_mobileTelephone = text; }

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
