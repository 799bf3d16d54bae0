// The importers factory: a model of its own for every caller, with the two sources, and a new importer
// of the right kind for each source.
#include <gtest/gtest.h>

#include "gui/contacts/models/ContactImporterGoogle.h"
#include "gui/contacts/models/ContactImporterOutlook.h"
#include "gui/contacts/models/ImportersFactory.h"

namespace ZorivanLorix {
namespace {

TEST(ImportersFactoryTest, EveryCallerGetsAModelOfItsOwn) {
    ImportersFactory factory;
    const boost::shared_ptr<SyncDataModel> first = factory.getModel();
    const boost::shared_ptr<SyncDataModel> second = factory.getModel();
    ASSERT_NE(first, second);
    first->email = QStringLiteral("a@example.com");
    first->applications.clear();
    EXPECT_TRUE(second->email.isEmpty());
    ASSERT_EQ(second->applications.size(), 2u);
    EXPECT_EQ(second->applications.front().id, 0);
    EXPECT_FALSE(second->applications.front().needsAccount);
    EXPECT_EQ(second->applications.back().id, 1);
    EXPECT_TRUE(second->applications.back().needsAccount);
    // The translator of this test program knows no texts: the keys are the names.
    EXPECT_EQ(second->applications.back().name, QStringLiteral("1772||Google Mail/Contacts"));
}

TEST(ImportersFactoryTest, EachSourceGetsANewImporterOfItsKind) {
    ImportersFactory factory;
    const auto outlook = factory.createImporter(0);
    const auto google = factory.createImporter(1);
    EXPECT_NE(dynamic_cast<ContactImporterOutlook*>(outlook.get()), nullptr);
    EXPECT_NE(dynamic_cast<ContactImporterGoogle*>(google.get()), nullptr);
    EXPECT_NE(factory.createImporter(1), google);
    EXPECT_FALSE(factory.createImporter(2));
}

} // namespace
} // namespace ZorivanLorix
