#pragma once
// The work area, one page at a time: the shell's views, the reset that empties the work area, the
// welcome page, the header and information texts, the busy state of the window's controls, the layout
// direction and the style sheet. Feature pages register here so that the reset hides them too.

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "gui/core/IWorkArea.h"
#include "gui/shell/IPageSwitcherHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class ErrorWindows;
class LorixMainWindow;
class LorixSplash;

class PageSwitcher : public QObject, public IWorkArea {
    Q_OBJECT
public:
    PageSwitcher(IPageSwitcherHost& host, LorixMainWindow& window);

    // Builds the shell's views in the window and registers their part of the reset.
    void build(LorixSplash* splash);
    const ShellViews& views() const { return m_views; }

    // A page in the work area (or over it) that the reset hides; one that is gone by then is skipped.
    void registerPage(QWidget* page);
    // A step of the reset for what a page's owner must end itself (an open dialog, a controller's views).
    void registerPageReset(std::function<void()> reset);

    // The work-area reset: open dialogs are aborted and every page is hidden.
    void hideAllPages() override;
    // The welcome page with its texts, the side menu without a highlight.
    void showWelcomePage() override;
    // The reset of the menu handlers: the work area emptied down to the welcome page.
    void resetToWelcomePage() override;
    // The welcome page, then the owner's banner request while no banner is shown.
    void returnToWelcomePage() override;
    // The window without a device, as the owner's start road shows it.
    void showWithoutDevice() override;
    // The texts come translated.
    void setHeaderTitle(const QString& title) override;
    void setInfoText(const QString& text) override;
    void showSuccessMessage(const QString& text) override;
    void deselectMenuEntry() override;
    // Only the up-to-date messages lead from the message page back to the welcome page; the reset
    // takes that road away again.
    void connectReturnToWelcome() override;
    void disconnectReturnToWelcome();

    // One count for every kind of busy phase: an enable only counts down while more disables are
    // outstanding, and the last one enables everything.
    void disableAllButtons() override;
    void enableAllButtons() override;
    void forceEnableAllButtons() override;
    // The first start's settings page stands until its Save goes on with the start: meanwhile the
    // window's ways elsewhere (the side menu, the panels, the header and footer, the menu entries but
    // File > Exit and Help > About) do nothing, whatever busy phases come and go. Leaving the page by the
    // reset to the welcome page ends the hold too.
    void holdForFirstStart();
    void releaseFirstStartHold();
    // While an error window of the count waits for its answer, the window takes no other choice: the side
    // menu, the panels, the header and footer, the menu bar (File > Exit and Help > About too) and every
    // page of the work area under the error window are off, whatever busy phases come and go or a flow
    // gives the controls back for good (a choice would empty the work area and end the error window
    // unanswered). Once it is answered they are as the busy count says. A close from the window's frame
    // is the exit controller's to keep. Called once the views are built.
    //
    // This is also the one place that decides what is in front of the work area while an error window
    // stands: nothing comes over it. A page, a web view or an overlay of the window that a flow raises or
    // shows meanwhile (a load, a query or an operation that ended in the background), and one that lay
    // over the error window's place when it came, goes under it and is off like the pages there (a web
    // view, which would show through the header, waits hidden); once the window is answered, each that its
    // flow still shows comes in front again, in the order they asked, before the flow goes on with the
    // answer. What a reset meanwhile emptied stays away. The one exception is a question that opens
    // meanwhile with a wait of its own (a modal view, the integrity question): its wait runs inside the
    // error window's, so it must be answered first, and it comes in front.
    void followErrorWindows(ErrorWindows& windows);
    bool errorWindowStands() const override { return m_errorWindowStands; }
    void setBackupDisabled(bool disabled);

    void setGroupSelectionStopFlag(int flag);
    int getGroupSelectionStopFlag();

    // The first page loads its style sheet again, whatever was applied before.
    void forgetAppliedStyleSheet() { m_appliedStyleSheet.clear(); }
    // The first page's placing of the background and the shop, left to right until the direction says.
    void placeFirstPage();
    void changeLayoutDirection();
    void applyStyleSheet() override;
    // Where the login dialog's web view goes: beside the side menu or, right to left, at the edge.
    int loginWebViewLeft() const { return m_loginWebViewLeft; }

protected:
    // While an error window stands: every widget of the window that is shown or raised.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tests read the busy count through it.
    friend class ShellProbe;

    void setControlsEnabled(bool enabled);
    // The pages of the work area under the error windows off (false), or given back as they were (true).
    void setPagesUnderErrorWindowsEnabled(bool enabled);
    // The error window in front of the others (the last shown), null while none shows.
    QWidget* frontErrorWindow() const;
    // A widget shown (justShown) or raised while an error window stands goes under it when it lies over
    // it; the error window itself, as it shows, puts under it what lies over its place.
    void keepErrorWindowInFront(QWidget* widget, bool justShown);
    void putUnderErrorWindow(QWidget* widget);
    // After the answer: what went under comes in front again where its flow still shows it.
    void bringBackFromUnderErrorWindow();

    IPageSwitcherHost& m_host;
    LorixMainWindow& m_window;
    ShellViews m_views;
    std::vector<std::function<void()>> m_resets;
    int m_disableCount = 0;
    bool m_firstStartHold = false;
    bool m_errorWindowStands = false;
    // The pages turned off while an error window stands, to be given back once it is answered.
    std::vector<QPointer<QWidget>> m_pagesUnderErrorWindows;
    // What asked to be in front while an error window stood, oldest first; hiddenHere: a web view this
    // switcher hid meanwhile.
    struct HeldPage {
        QPointer<QWidget> widget;
        bool hiddenHere = false;
    };
    std::vector<HeldPage> m_heldUnderErrorWindow;
    int m_groupSelectionStopFlag = 1;
    QMutex m_groupSelectionMutex;
    QString m_appliedStyleSheet;
    int m_loginWebViewLeft = 294;
    int m_rightToLeftApplied = 0;
    QMetaObject::Connection m_returnToWelcome;
};

} // namespace ZorivanLorix
