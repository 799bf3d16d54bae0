// The factories' products of the contacts import: its two pages in the work area, and a controller for
// one run whose pages and result page are there too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "gui/contacts/SyncController.h"
#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/views/common/OperationalInformationView.h"

namespace ZorivanLorix {
namespace {

TEST(SyncFactoriesTest, TheImportsPagesAndItsControllerAreMadeInTheWorkArea) {
    QWidget workArea;
    ViewFactory::setWorkArea(&workArea);
    using Creator = boost::shared_ptr<IView> (ViewFactory::*)();
    const struct {
        Creator create;
        const char* className;
    } rows[] = {{&ViewFactory::createSyncApplicationsList, "ZorivanLorix::SyncApplicationsList"},
                {&ViewFactory::createSyncConfirmationView, "ZorivanLorix::SyncConfirmationView"}};
    for (const auto& row : rows) {
        boost::shared_ptr<IView> view = (ViewFactory::instance()->*row.create)();
        auto* widget = dynamic_cast<QWidget*>(view.get());
        ASSERT_NE(widget, nullptr) << row.className;
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        EXPECT_EQ(widget->parentWidget(), &workArea) << row.className;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const int before = workArea.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    {
        const boost::shared_ptr<SyncController> controller =
            DialogControllerFactory::instance()->createSyncController();
        ASSERT_TRUE(controller);
        // Its two pages and its result page, hidden until the run needs them.
        EXPECT_EQ(workArea.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), before + 3);
        OperationalInformationView* page = controller->resultPage()->view();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->parentWidget(), &workArea);
        EXPECT_FALSE(page->isVisibleTo(&workArea));
    }
    // The run's pages leave with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(workArea.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), before);
}

} // namespace
} // namespace ZorivanLorix
