/*
 * Creates the result page's controller and the device software update with its release-notes page,
 * and gives the page switcher a callback for each page that hides it on a reset. create() takes
 * the work area, progress and wait views from ShellViews, so the views must be built first. The
 * language selection is not set here.
 */
#include "gui/shell/ShellControllers.h"

#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/controllers/update/UpdateSoftwareController.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/download/SelectDownloadView.h"

namespace ZorivanLorix {

ShellControllers::ShellControllers() = default;
// Defined here because the header only forward-declares two of the controllers, and unique_ptr
// needs the complete type to delete one. Members go in reverse order, so updateSoftware is
// destroyed before the operationalInformation it was given.
ShellControllers::~ShellControllers() = default;

void ShellControllers::create(const ShellViews& views, PageSwitcher& pages) {
    operationalInformation.reset(new OperationalInformationController(views.workArea));
    // The callback copies this raw pointer, so it goes on naming this controller even if the
    // unique_ptr is reset later.
    OperationalInformationController* finishPage = operationalInformation.get();
    pages.registerPageReset([finishPage]() { finishPage->HideView(); });
    updateSoftware.reset(new UpdateSoftwareController);
    updateReleaseNotes = new SelectDownloadView(views.workArea, views.progress, views.waitView);
    updateReleaseNotes->hide();
    // The download controller finds its own page by the form's name.
    updateReleaseNotes->setObjectName(QStringLiteral("UpdateReleaseNotesView"));
    // Takes the result page and the release-notes page as pointers, so both have to exist before
    // this call.
    updateSoftware->init(views.deviceUpdateOffer, operationalInformation.get(), updateReleaseNotes);
    SelectDownloadView* releaseNotes = updateReleaseNotes;
    pages.registerPageReset([releaseNotes]() { releaseNotes->hide(); });
}

} // namespace ZorivanLorix
