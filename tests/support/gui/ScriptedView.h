#pragma once
// A modal view for controller tests: keeps every model it is shown with, lets `onShow` act as the user
// would while it is up (pick a row, type a name, unplug a drive), answers with the next of `results`
// (then with `result`) and hands back the model it was given, as the real views do.

#include <QList>
#include <functional>

#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class ScriptedView : public IView {
public:
    QList<boost::shared_ptr<Model>> shown;
    QList<int> results;
    int result = ViewResultCancel;
    std::function<void(Model&)> onShow;
    int aborted = 0;

    void setModel(boost::shared_ptr<Model> model) override { m_model = model; }
    boost::shared_ptr<Model> getModel() override { return m_model; }
    int showModal() override {
        shown << m_model;
        if (onShow && m_model)
            onShow(*m_model);
        return results.isEmpty() ? result : results.takeFirst();
    }
    void abort() override { ++aborted; }

    // The model of the last showing, as the type the controller made it.
    template <class M> M& last() const { return static_cast<M&>(*shown.last()); }

private:
    boost::shared_ptr<Model> m_model;
};

} // namespace ZorivanLorix
