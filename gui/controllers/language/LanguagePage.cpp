/*
 * Ties a LanguageSelectionController to the window: its signals enable the controls and run the
 * given end, and open() shows its list.
 */
#include "gui/controllers/language/LanguagePage.h"

#include "gui/controllers/PageViews.h"
#include "gui/controllers/language/LanguageSelectionController.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"

namespace ZorivanLorix {

LanguagePage::LanguagePage(IWorkArea& work, LanguageSelectionView* languages,
                           DataTransmissionConfirmationView* consent, std::function<void()> finished)
    : m_controller(new LanguageSelectionController) {
    // Comes before the connections, since init throws when a view is missing.
    m_controller->init(languages, consent);
    LanguageSelectionController* controller = m_controller.get();
    // The work area is captured by reference and must outlive the controller.
    QObject::connect(controller, &LanguageSelectionController::enableAllButtons_signal, controller,
                     [&work]() { work.enableAllButtons(); });
    if (finished)
        QObject::connect(controller, &LanguageSelectionController::languageSelectionFinished, controller,
                         std::move(finished));
}

LanguagePage::~LanguagePage() = default;

void LanguagePage::open() {
    m_controller->ShowView();
}

std::unique_ptr<IFeaturePage> LanguagePage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    // The menu table is captured by reference as well, so it must still exist when the language
    // choice ends.
    return std::make_unique<LanguagePage>(work, views.languageSelection, views.dataTransmissionConfirmation,
                                          [&table]() { table.requestBanner(); });
}

} // namespace ZorivanLorix
