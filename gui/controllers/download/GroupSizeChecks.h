#pragma once
// The size checks of the product-group page while the user picks packages: once the page says they
// begin, one every two seconds at most, and only when the selection changed since the last one (the
// page's first check goes out as it shows the item). They end when the page says the user left it, or at
// the first tick that finds the stop flag set (a reset of the work area, a login). The page sends each
// check; its controller answers it.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace ZorivanLorix {

class ProductGroupSelectionView;

class GroupSizeChecks : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 2000;

    // `stopped` reads the page's stop flag; a null function counts as stopped.
    GroupSizeChecks(ProductGroupSelectionView* page, std::function<bool()> stopped,
                    QObject* parent = nullptr);

    // The checks go on with one due, when the controller comes back to the page.
    void resume();
    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // One tick of the checks (the timer's).
    void tick();

private:
    void start();
    void stop();

    QPointer<ProductGroupSelectionView> m_page;
    std::function<bool()> m_stopped;
    QTimer m_timer;
};

} // namespace ZorivanLorix
