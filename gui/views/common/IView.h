#pragma once
// How a controller drives a modal view: hand it a model, run it, read the user's choice, abort it.

#include <boost/shared_ptr.hpp>

#include "gui/errors/Model.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

class IView {
public:
    virtual void setModel(boost::shared_ptr<Model> model) = 0;
    // Views that collect input return their own model; the default is a new empty one.
    virtual boost::shared_ptr<Model> getModel() { return boost::shared_ptr<Model>(new Model); }
    // Runs the view in its own event loop and returns the ViewResult the user chose.
    virtual int showModal() = 0;
    // Ends a running showModal with ViewResultNone and hides the view.
    virtual void abort() = 0;
    virtual ~IView() = default;
};

} // namespace ZorivanLorix
