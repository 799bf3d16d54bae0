#include "gui/controllers/web2pnd/Web2PndPage.h"

#include "gui/controllers/web2pnd/Web2PndAction.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

Web2PndPage::Web2PndPage(IWorkArea& work, GeneralConfirmationView* success, IWaitView* wait,
                         std::function<QString()> path)
    : m_work(work), m_success(success), m_wait(wait), m_path(std::move(path)) {}

void Web2PndPage::open() {
    Web2PndAction action(m_success, m_wait);
    try {
        action.run(m_path ? m_path() : QString());
    } catch (const boost::shared_ptr<DeviceException>&) {
        m_work.showWithoutDevice();
    }
}

} // namespace ZorivanLorix
