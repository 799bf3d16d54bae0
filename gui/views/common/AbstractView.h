#pragma once
// The base of every modal view: its own event loop, in which showModal waits while the rest of the
// GUI keeps running, and the result of the run in progress (ViewResultNone at rest).

#include <QEventLoop>
#include <memory>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class AbstractView : public BaseWidget, public IView {
public:
    explicit AbstractView(QWidget* parent = nullptr);
    ~AbstractView() override;

    int showModal() override;
    void abort() override;

protected:
    virtual void showView();
    // A button slot ends the run with its result.
    void finish(int result);

private:
    std::unique_ptr<QEventLoop> m_eventLoop;
    int m_result = ViewResultNone;
};

} // namespace ZorivanLorix
