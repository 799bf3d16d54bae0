#pragma once
// What the importers' tests read of an import: the error code a call fails with, and a contact's fields
// as one line.

#include <QString>
#include <QStringList>
#include <functional>

#include "gui/core/ContactData.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

// The code of the ApplicationException the call throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const boost::shared_ptr<ApplicationException>& exception) {
        return exception->getErrorCode()->code;
    }
    return QString();
}

inline QString describe(const ContactData& c) {
    return QStringList({c.getName(), c.getCompany(), c.getCountryCode(), c.getCityName(), c.getCityPostal(),
                        c.getStreetName(), c.getHouseNumber(), c.getHomeTelephone(), c.getHome2Telephone(),
                        c.getBusinessTelephone(), c.getBusiness2Telephone(), c.getMobileTelephone()})
        .join(u'|');
}

} // namespace ZorivanLorix
