/*
 * Gives each label, frame, background, button, progress bar and list its own meta-object class, so
 * that style rules can tell otherwise equal widgets apart. Q_OBJECT makes this work: without it a
 * class would report its base's name and its own rules would not match. The classes add no fields,
 * signals or overrides; behaviour comes from the base and from settings made in the constructor.
 * None derives from another class here, so a rule for one does not reach a sibling, while a rule
 * for a shared base reaches all its subclasses. Renaming a class means changing the style sheet as
 * well, and the compiler does not notice a forgotten rule.
 */
#pragma once
// The thin widget classes of the designer forms. Their purpose is their class name: the application
// style sheet addresses them by it ("ZorivanLorix::MainButton") and gives them their backgrounds,
// frames, icons and colours; nothing here sets a colour, picture or font.

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/common/LorixButton.h"

namespace ZorivanLorix {

class BaseBoxesLabel : public QLabel {
    Q_OBJECT
public:
    // Taking just a parent is what the code generated from a form needs to create the widget.
    // Without a parent no other widget deletes it, so the caller has to. The same holds for the
    // constructors below.
    explicit BaseBoxesLabel(QWidget* parent = nullptr);
};

class BaseSiteNavigationLabel : public QLabel {
    Q_OBJECT
public:
    explicit BaseSiteNavigationLabel(QWidget* parent = nullptr);
};

// A QLabel, whereas ContListBottom2Widget is a BaseWidget: the two share neither rules nor the
// label's text and pixmap.
class ContListBottomLabel : public QLabel {
    Q_OBJECT
public:
    explicit ContListBottomLabel(QWidget* parent = nullptr);
};

class ContListTopLabel : public QLabel {
    Q_OBJECT
public:
    explicit ContListTopLabel(QWidget* parent = nullptr);
};

class DialogBgBottomLabel : public QLabel {
    Q_OBJECT
public:
    explicit DialogBgBottomLabel(QWidget* parent = nullptr);
};

class DialogBgShadowBottomLabel : public QLabel {
    Q_OBJECT
public:
    explicit DialogBgShadowBottomLabel(QWidget* parent = nullptr);
};

class DialogBgShadowTopLabel : public QLabel {
    Q_OBJECT
public:
    explicit DialogBgShadowTopLabel(QWidget* parent = nullptr);
};

class DialogBgTopLabel : public QLabel {
    Q_OBJECT
public:
    explicit DialogBgTopLabel(QWidget* parent = nullptr);
};

class DialogSmallBottomLabel : public QLabel {
    Q_OBJECT
public:
    explicit DialogSmallBottomLabel(QWidget* parent = nullptr);
};

class DialogSmallTopLabel : public QLabel {
    Q_OBJECT
public:
    explicit DialogSmallTopLabel(QWidget* parent = nullptr);
};

// Its counterpart ErrorMessageBgTop is a BaseWidget, not a label, so code that handles both has to
// treat them as QWidget.
class ErrorMessageBgBottom : public QLabel {
    Q_OBJECT
public:
    explicit ErrorMessageBgBottom(QWidget* parent = nullptr);
};

class HeaderBoxesLabel : public QLabel {
    Q_OBJECT
public:
    explicit HeaderBoxesLabel(QWidget* parent = nullptr);
};

class HeaderSiteNavigationLabel : public QLabel {
    Q_OBJECT
public:
    explicit HeaderSiteNavigationLabel(QWidget* parent = nullptr);
};

class IconArrowLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconArrowLabel(QWidget* parent = nullptr);
};

// A selector matches the whole class name: a rule for IconDialogError does not apply to
// IconDialogErrorWarningLabel.
class IconDialogError : public QLabel {
    Q_OBJECT
public:
    explicit IconDialogError(QWidget* parent = nullptr);
};

class IconDialogErrorWarningLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconDialogErrorWarningLabel(QWidget* parent = nullptr);
};

// Not the same class as InfoIconDialogLabel below. Swapping them in a form still compiles; the
// difference shows only in which rules apply.
class IconDialogInfoLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconDialogInfoLabel(QWidget* parent = nullptr);
};

class IconInfoLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconInfoLabel(QWidget* parent = nullptr);
};

class IconMemoryErrorLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconMemoryErrorLabel(QWidget* parent = nullptr);
};

class IconNavigationInfoLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconNavigationInfoLabel(QWidget* parent = nullptr);
};

// Stands beside IconNavigationInfoLabel rather than deriving from it, so whatever both should
// share has to be written for both.
class IconNavigationInfoMySystemLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconNavigationInfoMySystemLabel(QWidget* parent = nullptr);
};

class IconUpdateArrowLabel : public QLabel {
    Q_OBJECT
public:
    explicit IconUpdateArrowLabel(QWidget* parent = nullptr);
};

// A separate class from InformationLabel, despite the similar name.
class InfLabel : public QLabel {
    Q_OBJECT
public:
    explicit InfLabel(QWidget* parent = nullptr);
};

class InfoIconDialogLabel : public QLabel {
    Q_OBJECT
public:
    explicit InfoIconDialogLabel(QWidget* parent = nullptr);
};

class InformationLabel : public QLabel {
    Q_OBJECT
public:
    explicit InformationLabel(QWidget* parent = nullptr);
};

class MoreLabel : public QLabel {
    Q_OBJECT
public:
    explicit MoreLabel(QWidget* parent = nullptr);
};

class SettingsGroupBottom : public QLabel {
    Q_OBJECT
public:
    explicit SettingsGroupBottom(QWidget* parent = nullptr);
};

// Top and bottom of the settings group are labels, but SettingsGroupBody is a BaseWidget; a search
// for QLabel children finds only the first two.
class SettingsGroupTop : public QLabel {
    Q_OBJECT
public:
    explicit SettingsGroupTop(QWidget* parent = nullptr);
};

class SuccessIconLabel : public QLabel {
    Q_OBJECT
public:
    explicit SuccessIconLabel(QWidget* parent = nullptr);
};

class TextareaBottomLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextareaBottomLabel(QWidget* parent = nullptr);
};

class TextareaTopLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextareaTopLabel(QWidget* parent = nullptr);
};

// QLabel itself derives from QFrame, and so does QListWidget. A style rule or findChildren() call
// for QFrame therefore also reaches the labels and the list of this header, not just the four
// frame classes.
class DialogBgBodyFrame : public QFrame {
    Q_OBJECT
public:
    explicit DialogBgBodyFrame(QWidget* parent = nullptr);
};

class DialogBgShadowBodyFrame : public QFrame {
    Q_OBJECT
public:
    explicit DialogBgShadowBodyFrame(QWidget* parent = nullptr);
};

class DialogSmallBodyFrame : public QFrame {
    Q_OBJECT
public:
    explicit DialogSmallBodyFrame(QWidget* parent = nullptr);
};

// Only a frame: it has no range or value, which belong to the QProgressBar classes further down.
class ProgressBgOutlineFrame : public QFrame {
    Q_OBJECT
public:
    explicit ProgressBgOutlineFrame(QWidget* parent = nullptr);
};

// From here to WorkareaBgWelcomeWidget the base is BaseWidget, and each constructor calls
// leaveOutOfPageLog().
class CenterBoxesWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit CenterBoxesWidget(QWidget* parent = nullptr);
};

class ContListBottom2Widget : public BaseWidget {
    Q_OBJECT
public:
    explicit ContListBottom2Widget(QWidget* parent = nullptr);
};

class ErrorMessageBgTop : public BaseWidget {
    Q_OBJECT
public:
    explicit ErrorMessageBgTop(QWidget* parent = nullptr);
};

class LorixMainBgWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit LorixMainBgWidget(QWidget* parent = nullptr);
};

class InfoBgWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit InfoBgWidget(QWidget* parent = nullptr);
};

class ListItemMultiWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit ListItemMultiWidget(QWidget* parent = nullptr);
};

// Refuses the keyboard focus and tracks the mouse, which ListItemMultiWidget does not; choosing
// between them changes behaviour as well as looks.
class ListItemSingleWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit ListItemSingleWidget(QWidget* parent = nullptr);
};

class SettingsGroupBody : public BaseWidget {
    Q_OBJECT
public:
    explicit SettingsGroupBody(QWidget* parent = nullptr);
};

// The WorkareaBg classes are built alike and differ only by name. As an object's class is fixed, a
// page that needs another of these backgrounds needs another widget.
class WorkareaBgGradientWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit WorkareaBgGradientWidget(QWidget* parent = nullptr);
};

class WorkareaBgOutlineWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit WorkareaBgOutlineWidget(QWidget* parent = nullptr);
};

class WorkareaBgSettingsWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit WorkareaBgSettingsWidget(QWidget* parent = nullptr);
};

class WorkareaBgTabWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit WorkareaBgTabWidget(QWidget* parent = nullptr);
};

class WorkareaBgWelcomeWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit WorkareaBgWelcomeWidget(QWidget* parent = nullptr);
};

// The button classes differ in more than their rules: some refuse the focus, some of those also
// track the mouse, and a few keep LorixButton's settings. Check the constructor before replacing
// one with another.
class BlankButton : public LorixButton {
    Q_OBJECT
public:
    explicit BlankButton(QWidget* parent = nullptr);
};

class DeleteButton : public LorixButton {
    Q_OBJECT
public:
    explicit DeleteButton(QWidget* parent = nullptr);
};

class EditButton : public LorixButton {
    Q_OBJECT
public:
    explicit EditButton(QWidget* parent = nullptr);
};

class FolderButton : public LorixButton {
    Q_OBJECT
public:
    explicit FolderButton(QWidget* parent = nullptr);
};

class IconRemoveEjectButton : public LorixButton {
    Q_OBJECT
public:
    explicit IconRemoveEjectButton(QWidget* parent = nullptr);
};

class IconSiteNavigationInfoButton : public LorixButton {
    Q_OBJECT
public:
    explicit IconSiteNavigationInfoButton(QWidget* parent = nullptr);
};

class Item160Button : public LorixButton {
    Q_OBJECT
public:
    explicit Item160Button(QWidget* parent = nullptr);
};

// Refuses the focus without tracking the mouse, while Item160Button does both.
class ItemButton : public LorixButton {
    Q_OBJECT
public:
    explicit ItemButton(QWidget* parent = nullptr);
};

class LeftArrowButton : public LorixButton {
    Q_OBJECT
public:
    explicit LeftArrowButton(QWidget* parent = nullptr);
};

class ListButton : public LorixButton {
    Q_OBJECT
public:
    explicit ListButton(QWidget* parent = nullptr);
};

class MainButton : public LorixButton {
    Q_OBJECT
public:
    explicit MainButton(QWidget* parent = nullptr);
};

// A button, not to be confused with MoreLabel; it keeps LorixButton's focus policy.
class MoreButton : public LorixButton {
    Q_OBJECT
public:
    explicit MoreButton(QWidget* parent = nullptr);
};

class RightArrowButton : public LorixButton {
    Q_OBJECT
public:
    explicit RightArrowButton(QWidget* parent = nullptr);
};

class SafelyRemoveDeviceButton : public LorixButton {
    Q_OBJECT
public:
    explicit SafelyRemoveDeviceButton(QWidget* parent = nullptr);
};

class SelectAllButton : public LorixButton {
    Q_OBJECT
public:
    explicit SelectAllButton(QWidget* parent = nullptr);
};

class SelectNoneButton : public LorixButton {
    Q_OBJECT
public:
    explicit SelectNoneButton(QWidget* parent = nullptr);
};

class SiteNavigationButton : public LorixButton {
    Q_OBJECT
public:
    explicit SiteNavigationButton(QWidget* parent = nullptr);
};

// Colour is tied to the class, so a bar cannot turn from green to orange by a property: showing
// either needs a widget of each class.
class GreenProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit GreenProgressBar(QWidget* parent = nullptr);
};

class OrangeProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit OrangeProgressBar(QWidget* parent = nullptr);
};

// The body of the content lists.
class ContBodyListWidget : public QListWidget {
    Q_OBJECT
public:
    // Sets the list up for rows that are widgets: no frame, selection, focus or horizontal bar,
    // and one size for all items. A widget placed on an item does not give the item its size, so
    // whoever fills the list must set the size hint.
    explicit ContBodyListWidget(QWidget* parent = nullptr);
};

} // namespace ZorivanLorix
