#pragma once
// The contacts wizard's model: the sources, the user's choice and account data, and the importer's
// counts, carried from the source list through the import to the confirmation page. Copied as a whole.

#include <QString>
#include <QStringList>
#include <list>

#include "gui/contacts/models/SyncApplication.h"
#include "gui/errors/Model.h"

namespace ZorivanLorix {

struct SyncDataModel : public Model {
    int totalCount = 0; // validCount + invalidCount
    int validCount = 0;
    int invalidCount = 0;
    QString email;
    QString password;
    QString userName;
    QStringList unused;
    int selectedApplication = -1; // no source chosen yet
    std::list<SyncApplication> applications;
};

} // namespace ZorivanLorix
