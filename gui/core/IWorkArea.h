#pragma once
// The work area as a feature page and the shell's helpers see it: the ways back to the welcome page, the
// resets that empty the work area, the header and information texts, the side menu's highlight, the
// style sheet, the busy state of the window's controls, the success message and whether an error window
// stands. The shell's page
// switcher is the one implementation; a page gets it when it is made.

#include <QString>

namespace ZorivanLorix {

class IWorkArea {
public:
    virtual ~IWorkArea() = default;

    // The welcome page, with the banner asked for while none was shown.
    virtual void returnToWelcomePage() = 0;
    // The welcome page alone, without asking for the banner.
    virtual void showWelcomePage() = 0;
    // Every page hidden and open dialogs ended, nothing shown in their place.
    virtual void hideAllPages() = 0;
    // Every page hidden and open dialogs ended, the welcome page under them with its texts.
    virtual void resetToWelcomePage() = 0;
    // The texts come translated.
    virtual void setHeaderTitle(const QString& title) = 0;
    virtual void setInfoText(const QString& text) = 0;
    // One count for every busy phase: the last enable gives the controls back.
    virtual void disableAllButtons() = 0;
    virtual void enableAllButtons() = 0;
    // Ends every outstanding disable at once (a flow that gives the controls back for good).
    virtual void forceEnableAllButtons() = 0;
    virtual void showSuccessMessage(const QString& text) = 0;
    // The shared message page's Return leads to the welcome page until the next reset.
    virtual void connectReturnToWelcome() = 0;
    // The side menu without a highlighted entry.
    virtual void deselectMenuEntry() = 0;
    // The style sheet of the current device's style (the user's while the device has told none); the
    // one already applied is not loaded again.
    virtual void applyStyleSheet() = 0;
    // The window without a device (a page found the device's drive gone).
    virtual void showWithoutDevice() = 0;
    // Whether an error window waits for its answer: meanwhile nothing else asks the user anything.
    virtual bool errorWindowStands() const = 0;
};

} // namespace ZorivanLorix
