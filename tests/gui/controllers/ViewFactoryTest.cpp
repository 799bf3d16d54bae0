// The view factory's views: where their parent comes from, and one deletion whoever lets go first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "gui/controllers/ViewFactory.h"

using namespace ZorivanLorix;

namespace {

// Takes the factory through three states in a fixed order: no work area, a live one, and one
// already destroyed. The first check holds only if no work area set earlier in the same process is
// still alive.
TEST(ViewFactoryTest, AViewIsAChildOfTheWorkAreaWhenThereIsOne) {
    {
        boost::shared_ptr<IView> view = ViewFactory::instance()->createErrorHandlerView();
        EXPECT_EQ(dynamic_cast<QWidget*>(view.get())->parentWidget(), nullptr); // no window yet
    }
    {
        QWidget workArea;
        ViewFactory::setWorkArea(&workArea);
        boost::shared_ptr<IView> view = ViewFactory::instance()->createErrorHandlerView();
        EXPECT_EQ(dynamic_cast<QWidget*>(view.get())->parentWidget(), &workArea);
        // The pointer still holds this block's view here, so only deletions posted earlier are
        // delivered. At the closing brace the locals go in reverse order: the pointer lets go
        // first, then the work area.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Nobody reset the work area after its widget went out of scope, so the factory itself has to
    // notice that it is gone; a stale address would become the parent here.
    boost::shared_ptr<IView> view = ViewFactory::instance()->createErrorHandlerView();
    EXPECT_EQ(dynamic_cast<QWidget*>(view.get())->parentWidget(), nullptr); // the window is gone
}

TEST(ViewFactoryTest, AViewIsDeletedOnceWhoeverLetsGoFirst) {
    for (const bool parentFirst : {true, false}) {
        auto* workArea = new QWidget;
        ViewFactory::setWorkArea(workArea);
        boost::shared_ptr<IView> view = ViewFactory::instance()->createErrorHandlerView();
        int destroyed = 0;
        // The counter is captured by reference, so the view has to be destroyed before this pass
        // ends.
        QObject::connect(dynamic_cast<QWidget*>(view.get()), &QObject::destroyed, [&destroyed]() { ++destroyed; });
        if (parentFirst) {
            // Deleting the parent deletes its child view too, so the reset that follows must not
            // delete it a second time.
            delete workArea;
            view.reset();
        } else {
            view.reset();
            // No event loop runs in the test, so a posted deletion happens only when it is
            // delivered by hand; the parent is then deleted without this child.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete workArea;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(destroyed, 1) << (parentFirst ? "parent first" : "pointer first");
    }
}

TEST(ViewFactoryTest, EachCreatorMakesItsViewInTheWorkArea) {
    QWidget workArea;
    ViewFactory::setWorkArea(&workArea);
    using Creator = boost::shared_ptr<IView> (ViewFactory::*)();
    const struct {
        Creator create;
        const char* className;
    } rows[] = {{&ViewFactory::createErrorHandlerView, "ZorivanLorix::ErrorHandlerView"},
                {&ViewFactory::createDriveSelectionView, "ZorivanLorix::DriveSelectionView"},
                {&ViewFactory::createDeviceSelectionView, "ZorivanLorix::DeviceSelectionView"},
                {&ViewFactory::createRegisterNewDeviceView, "ZorivanLorix::RegisterNewDeviceView"}};
    for (const auto& row : rows) {
        boost::shared_ptr<IView> view = (ViewFactory::instance()->*row.create)();
        auto* widget = dynamic_cast<QWidget*>(view.get());
        ASSERT_NE(widget, nullptr) << row.className;
        // The meta-object gives the name of the object's real class, namespace included, although
        // the creator returns only the interface.
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        EXPECT_EQ(widget->parentWidget(), &workArea) << row.className;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/core/GuiEventListner.h"

namespace {

TEST(HoldersTest, HoldersHandOutOneObjectAndTheFactoryNewOnes) {
    DeviceInformationHolder* holder = DeviceInformationHolder::instance();
    EXPECT_EQ(holder, DeviceInformationHolder::instance());
    EXPECT_EQ(holder->getDeviceInformation(), holder->getDeviceInformation());
    // Kept in a variable so that the object stays alive during the comparisons below and its
    // address cannot be reused by the next one created.
    const boost::shared_ptr<DeviceInformation> separate = holder->createDeviceInformation();
    EXPECT_NE(separate, holder->createDeviceInformation());
    EXPECT_NE(separate, holder->getDeviceInformation());
    EXPECT_EQ(EventListenerHolder::instance()->getEventFilter(),
              EventListenerHolder::instance()->getEventFilter());
}

} // namespace
