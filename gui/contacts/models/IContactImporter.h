#pragma once
// One contact source's import, used once: startImport runs it to the end, then the contacts and the
// counts can be read.

#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/contacts/models/SyncDataModel.h"
#include "gui/core/ContactData.h"

namespace ZorivanLorix {

class IContactImporter {
public:
    virtual ~IContactImporter() = default;
    // Throws a boost::shared_ptr<ApplicationException> when the import failed or found no contact.
    virtual ContactPointerListPtr getContacts() = 0;
    // An importer that needs an account reads e-mail address and password from the model.
    virtual void startImport(boost::shared_ptr<SyncDataModel> model) = 0;
    virtual int getValidCount() = 0;   // contacts delivered
    virtual int getInvalidCount() = 0; // source entries that gave no contact
    virtual QString getUserName() = 0; // empty when the source has no user
};

} // namespace ZorivanLorix
