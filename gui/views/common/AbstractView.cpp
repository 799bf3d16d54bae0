/*
 * Runs a view inside a nested event loop: showModal blocks in exec until finish or abort exits it,
 * and the outcome travels through m_result, not through the loop's exit code.
 */
#include "gui/views/common/AbstractView.h"

namespace ZorivanLorix {

AbstractView::AbstractView(QWidget* parent) : BaseWidget(parent), m_eventLoop(new QEventLoop) {}

AbstractView::~AbstractView() = default;

void AbstractView::showView() {
    QWidget::show();
}

int AbstractView::showModal() {
    raise();
    showView();
    m_eventLoop->exec();
    hide();
    const int result = m_result;
    // Back to rest, so no result leaks into the next run.
    m_result = ViewResultNone;
    return result;
}

void AbstractView::abort() {
    m_result = ViewResultNone;
    m_eventLoop->exit(0);
    hide();
}

void AbstractView::finish(int result) {
    m_result = result;
    m_eventLoop->exit(0);
}

} // namespace ZorivanLorix
