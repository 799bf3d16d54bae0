/*
 * Runs the file transfer as a menu feature: each opening builds a fresh Web2PndAction, asks the
 * path function for the file and runs the transfer to its end. The two factories differ only in
 * that function: one passes none, so the path is empty, while the other reads the start file when
 * the page opens, not when it is made.
 */
#include "gui/controllers/web2pnd/Web2PndPage.h"

#include "gui/controllers/PageViews.h"
#include "gui/controllers/web2pnd/Web2PndAction.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/Exceptions.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {

Web2PndPage::Web2PndPage(IWorkArea& work, GeneralConfirmationView* success, IWaitView* wait,
                         std::function<QString()> path)
    : m_work(work), m_success(success), m_wait(wait), m_path(std::move(path)) {}

void Web2PndPage::open() {
    Web2PndAction action(m_success, m_wait);
    // Only a DeviceException, thrown as a shared pointer, is dealt with here; any other exception
    // passes on to the caller of open.
    try {
        action.run(m_path ? m_path() : QString());
    } catch (const boost::shared_ptr<DeviceException>&) {
        m_work.showWithoutDevice();
    }
}

std::unique_ptr<IFeaturePage> Web2PndPage::make(IWorkArea& work, const PageViews& views, IMenuRoads&) {
    return std::make_unique<Web2PndPage>(work, views.thirdConfirmation, views.waitView);
}

std::unique_ptr<IFeaturePage> Web2PndPage::makeStartFileTransfer(IWorkArea& work, const PageViews& views,
                                                                 IMenuRoads&) {
    return std::make_unique<Web2PndPage>(work, views.thirdConfirmation, views.waitView, []() {
        return StartFileReader::instance(QString())->getPath();
    });
}

} // namespace ZorivanLorix
