#pragma once
// The one place that knows the contact sources: makes the importer of a source and the wizard's model
// with the list of sources.

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <map>

#include "gui/contacts/models/IContactImporter.h"
#include "gui/contacts/models/SyncDataModel.h"

namespace ZorivanLorix {

boost::shared_ptr<IContactImporter> createOutlookImporter();
boost::shared_ptr<IContactImporter> createGoogleImporter();

class ImportersFactory : public QObject {
    Q_OBJECT
public:
    // The program's one factory, made on first use (GUI thread only) and kept to the end.
    static ImportersFactory* instance();

    ImportersFactory();
    // A new model for every caller; the factory keeps the last one it made.
    boost::shared_ptr<SyncDataModel> getModel();
    // A new importer of the source; null for a source the factory does not know.
    boost::shared_ptr<IContactImporter> createImporter(int id);
    // A model with the sources, their names in the language active now; every other field empty.
    boost::shared_ptr<SyncDataModel> makeModel();

private:
    std::map<int, std::function<boost::shared_ptr<IContactImporter>()>> m_creators;
    boost::shared_ptr<SyncDataModel> m_model;
};

} // namespace ZorivanLorix
