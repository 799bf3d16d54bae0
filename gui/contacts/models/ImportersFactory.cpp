/*
 * Ties each contact source's number to the function that makes its importer and to the entry the
 * wizard shows for it. The constructor fills the creator map, createImporter looks a number up in
 * it, and makeModel lists the same numbers with their names.
 */
#include "gui/contacts/models/ImportersFactory.h"

#include <QCoreApplication>

#include "gui/contacts/models/ContactImporterGoogle.h"
#include "gui/contacts/models/ContactImporterOutlook.h"

namespace ZorivanLorix {

boost::shared_ptr<IContactImporter> createOutlookImporter() {
    return boost::shared_ptr<IContactImporter>(new ContactImporterOutlook);
}

boost::shared_ptr<IContactImporter> createGoogleImporter() {
    return boost::shared_ptr<IContactImporter>(new ContactImporterGoogle);
}

ImportersFactory* ImportersFactory::instance() {
    static ImportersFactory* factory = new ImportersFactory;
    return factory;
}

ImportersFactory::ImportersFactory() : QObject(nullptr) {
    m_model = makeModel();
    // The keys must match the ids in makeModel: a source listed there without a creator here would
    // get a null importer.
    m_creators[0] = &createOutlookImporter;
    m_creators[1] = &createGoogleImporter;
}

boost::shared_ptr<SyncDataModel> ImportersFactory::getModel() {
    // Replaces only the factory's own reference; a caller still holding an earlier model keeps
    // that one alive.
    m_model = makeModel();
    return m_model;
}

boost::shared_ptr<IContactImporter> ImportersFactory::createImporter(int id) {
    const auto creator = m_creators.find(id);
    if (creator == m_creators.end())
        return boost::shared_ptr<IContactImporter>();
    return creator->second();
}

boost::shared_ptr<SyncDataModel> ImportersFactory::makeModel() {
    boost::shared_ptr<SyncDataModel> model(new SyncDataModel);
    model->applications.push_back(SyncApplication(
        0, QCoreApplication::translate("ZorivanLorix::ImportersFactory", "1771||Outlook"), false));
    model->applications.push_back(SyncApplication(
        1, QCoreApplication::translate("ZorivanLorix::ImportersFactory", "1772||Google Mail/Contacts"),
        true));
    return model;
}

} // namespace ZorivanLorix
