/*
 * Builds the thin widgets that the style sheet tells apart by class. The constructors fall into
 * groups by base: labels, frames and progress bars only pass the parent on, BaseWidget classes
 * call leaveOutOfPageLog(), and many buttons change their focus and mouse behaviour.
 * ContBodyListWidget alone sets up a whole list view. The settings stand in the constructor
 * bodies, so they run after the base class is built and override what it chose. No constructor
 * here touches another object or keeps state of its own.
 */
#include "gui/views/common/StyledWidgets.h"

namespace ZorivanLorix {

// Empty window flags make an ordinary child inside its parent; with a null parent the label
// becomes a window of its own. The labels and frames below pass the same flags.
BaseBoxesLabel::BaseBoxesLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

BaseSiteNavigationLabel::BaseSiteNavigationLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

ContListBottomLabel::ContListBottomLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

ContListTopLabel::ContListTopLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

DialogBgBottomLabel::DialogBgBottomLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

DialogBgShadowBottomLabel::DialogBgShadowBottomLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

DialogBgShadowTopLabel::DialogBgShadowTopLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

DialogBgTopLabel::DialogBgTopLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

DialogSmallBottomLabel::DialogSmallBottomLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

DialogSmallTopLabel::DialogSmallTopLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

ErrorMessageBgBottom::ErrorMessageBgBottom(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

HeaderBoxesLabel::HeaderBoxesLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

HeaderSiteNavigationLabel::HeaderSiteNavigationLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconArrowLabel::IconArrowLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconDialogError::IconDialogError(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconDialogErrorWarningLabel::IconDialogErrorWarningLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconDialogInfoLabel::IconDialogInfoLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconInfoLabel::IconInfoLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconMemoryErrorLabel::IconMemoryErrorLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconNavigationInfoLabel::IconNavigationInfoLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconNavigationInfoMySystemLabel::IconNavigationInfoMySystemLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

IconUpdateArrowLabel::IconUpdateArrowLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

InfLabel::InfLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

InfoIconDialogLabel::InfoIconDialogLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

InformationLabel::InformationLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

MoreLabel::MoreLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

SettingsGroupBottom::SettingsGroupBottom(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

SettingsGroupTop::SettingsGroupTop(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

SuccessIconLabel::SuccessIconLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

TextareaBottomLabel::TextareaBottomLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

TextareaTopLabel::TextareaTopLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

// Unlike the labels above, this is a bare QFrame: it has no text or pixmap, only the frame and
// what is laid out in it.
DialogBgBodyFrame::DialogBgBodyFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {}

DialogBgShadowBodyFrame::DialogBgShadowBodyFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {}

DialogSmallBodyFrame::DialogSmallBodyFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {}

ProgressBgOutlineFrame::ProgressBgOutlineFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags()) {}

CenterBoxesWidget::CenterBoxesWidget(QWidget* parent) : BaseWidget(parent) {
    // Every BaseWidget class in these files' styled set makes this call, whereas views such as
    // WelcomeView and WaitView do not. A new class of this kind needs it too if it is to behave
    // like its neighbours.
    leaveOutOfPageLog();
}

ContListBottom2Widget::ContListBottom2Widget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

ErrorMessageBgTop::ErrorMessageBgTop(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

LorixMainBgWidget::LorixMainBgWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

InfoBgWidget::InfoBgWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

ListItemMultiWidget::ListItemMultiWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

// The only BaseWidget class here that also sets focus and mouse tracking; ListItemMultiWidget
// leaves both as BaseWidget has them, so the two are not interchangeable in a form.
ListItemSingleWidget::ListItemSingleWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
    setFocusPolicy(Qt::NoFocus);
    // Mouse moves now arrive with no button held down. Tracking is set per widget: children of the
    // row do not inherit it.
    setMouseTracking(true);
}

SettingsGroupBody::SettingsGroupBody(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

WorkareaBgGradientWidget::WorkareaBgGradientWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

WorkareaBgOutlineWidget::WorkareaBgOutlineWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

WorkareaBgSettingsWidget::WorkareaBgSettingsWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

WorkareaBgTabWidget::WorkareaBgTabWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

WorkareaBgWelcomeWidget::WorkareaBgWelcomeWidget(QWidget* parent) : BaseWidget(parent) {
    leaveOutOfPageLog();
}

BlankButton::BlankButton(QWidget* parent) : LorixButton(parent) {
    // Neither Tab nor a click gives this button the keyboard focus, so it cannot be triggered by
    // the space bar. An explicit setFocus() would still work.
    setFocusPolicy(Qt::NoFocus);
}

// No focus policy is set here, so the button keeps the one LorixButton gives it. EditButton,
// FolderButton and MoreButton do the same; the other buttons refuse the focus.
DeleteButton::DeleteButton(QWidget* parent) : LorixButton(parent) {}

EditButton::EditButton(QWidget* parent) : LorixButton(parent) {}

FolderButton::FolderButton(QWidget* parent) : LorixButton(parent) {}

IconRemoveEjectButton::IconRemoveEjectButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

IconSiteNavigationInfoButton::IconSiteNavigationInfoButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Needed for move events while the pointer merely passes over; without it they come only while
    // a mouse button is pressed.
    setMouseTracking(true);
}

Item160Button::Item160Button(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

// Refuses the focus like Item160Button, but leaves mouse tracking as LorixButton has it.
ItemButton::ItemButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

LeftArrowButton::LeftArrowButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

ListButton::ListButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

MainButton::MainButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

MoreButton::MoreButton(QWidget* parent) : LorixButton(parent) {}

// Same settings as LeftArrowButton; change both together, or the pair will react differently to
// mouse and keyboard.
RightArrowButton::RightArrowButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

SafelyRemoveDeviceButton::SafelyRemoveDeviceButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

SelectAllButton::SelectAllButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

SelectNoneButton::SelectNoneButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

// Does not turn on mouse tracking, unlike IconSiteNavigationInfoButton.
SiteNavigationButton::SiteNavigationButton(QWidget* parent) : LorixButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

// Range, value and text stay at QProgressBar's defaults (0 to 100) until the owner sets them.
GreenProgressBar::GreenProgressBar(QWidget* parent) : QProgressBar(parent) {}

OrangeProgressBar::OrangeProgressBar(QWidget* parent) : QProgressBar(parent) {}

ContBodyListWidget::ContBodyListWidget(QWidget* parent) : QListWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    // A row wider than the viewport is cut off, with no bar to reach the rest, so rows have to fit
    // the width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clicks select nothing, but the list still reports them and still moves its current item;
    // code must not read the selection to learn which row was clicked.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lays the items out again whenever the view is resized; the default mode does so only the
    // first time.
    setResizeMode(QListView::Adjust);
    // The view measures one item and uses that size for all, which keeps layout quick in long
    // lists. It holds only while the rows are equally high: with heights of 40 and 60, one of the
    // two would be laid out wrongly.
    setUniformItemSizes(true);
    setSelectionRectVisible(false);
    setSpacing(0);
    // Fills the background from the palette before painting. Qt switches this off by itself when a
    // style sheet gives the widget a valid background.
    setAutoFillBackground(true);
    // The scroll area hands this on to its viewport; without it the list's itemEntered signal
    // comes only while a mouse button is down.
    setMouseTracking(true);
    // Item views take the focus by default. Here the arrow and page keys do not reach the list
    // through Tab or a click.
    setFocusPolicy(Qt::NoFocus);
}

} // namespace ZorivanLorix
