#pragma once
// Makes the modal views, each a child of the work area (or without parent while there is none).

#include <QPointer>
#include <boost/shared_ptr.hpp>

#include "gui/views/common/IView.h"

class QWidget;

namespace ZorivanLorix {

class ViewFactory {
public:
    // The factory in place: the program's own unless one was put in its stead.
    static ViewFactory* instance();
    // Puts a factory of its own in the program's stead (tests give scripted views); null takes it back.
    static void replaceInstance(ViewFactory* factory);

    virtual ~ViewFactory() = default;
    virtual boost::shared_ptr<IView> createErrorHandlerView();
    virtual boost::shared_ptr<IView> createDriveSelectionView();
    virtual boost::shared_ptr<IView> createDeviceSelectionView();
    virtual boost::shared_ptr<IView> createRegisterNewDeviceView();
    // The contacts import's two pages. They live with the contacts wizard (its library builds them), so
    // they are no part of what a replacement factory scripts.
    boost::shared_ptr<IView> createSyncApplicationsList();
    boost::shared_ptr<IView> createSyncConfirmationView();

    // The work area the views are made in, which the shell gives once its window is built; none before.
    static QWidget* workArea();
    static void setWorkArea(QWidget* area);
    // A view belongs to its Qt parent (the work area) as well as to the pointer handed out. Whichever
    // lets go first: the pointer's release schedules the deletion, and a view its parent already
    // deleted (the window at shutdown) is not deleted again.
    template <class View> static boost::shared_ptr<IView> shareView(View* view) {
        QPointer<View> guard(view);
        return boost::shared_ptr<IView>(view, [guard](IView*) {
            if (guard)
                guard->deleteLater();
        });
    }

protected:
    ViewFactory() = default;
};

} // namespace ZorivanLorix
