/*
 * Drives the page's size checks from one repeating timer, which the page's signals start and stop;
 * a tick asks the page for a check only while one is pending.
 */
#include "gui/controllers/download/GroupSizeChecks.h"

#include "gui/views/features/download/ProductGroupSelectionView.h"

namespace ZorivanLorix {

GroupSizeChecks::GroupSizeChecks(ProductGroupSelectionView* page, std::function<bool()> stopped,
                                 QObject* parent)
    : QObject(parent), m_page(page), m_stopped(std::move(stopped)) {
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GroupSizeChecks::tick);
    if (page) {
        connect(page, &ProductGroupSelectionView::sizeChecksBegin, this, &GroupSizeChecks::start);
        connect(page, &ProductGroupSelectionView::sizeChecksEnd, this, &GroupSizeChecks::stop);
    }
}

void GroupSizeChecks::resume() {
    // Without a page the timer still starts, and its first tick stops it.
    if (m_page)
        m_page->sizeCheckPending = true;
    start();
}

void GroupSizeChecks::start() {
    // One timer at a time: a second would double the size checks.
    m_timer.start();
}

void GroupSizeChecks::stop() {
    m_timer.stop();
}

void GroupSizeChecks::tick() {
    // m_page turns null when the page is deleted. An empty m_stopped must be tested before the
    // call, which would throw.
    if (!m_page || !m_stopped || m_stopped()) {
        stop();
        return;
    }
    if (m_page->sizeCheckPending)
        m_page->sendSizeCheck();
}

} // namespace ZorivanLorix
