/*
 * Fills the main window: it finds parts of the form by object name, puts views into the form's
 * placeholders, swaps two overlay placeholders for real views and makes the work area's pages.
 * build() does this in one pass and stores the pointers in ShellViews, which the controllers and
 * the signal wiring read afterwards. Views handed to a later constructor, such as progress and
 * waitView, have to be set before it. Moving a line can therefore change both what covers what and
 * what a constructor receives.
 */
#include "gui/shell/ShellViews.h"

#include <QLayout>
#include <QWebEngineView>

#include "gui/shell/LorixSplash.h"
#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/CopyrightView.h"
#include "gui/views/common/DeviceConnectionMessageView.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/download/ContentNotFitInfoView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
// A view fills its placeholder through the placeholder's layout (one is made where the form has none).
template <class View> View* placeIn(QWidget* placeholder, View* view) {
    // A layout from the form is used as it is, with its own margins and spacing. Only a layout
    // made here is set to zero, so that the view reaches the placeholder's edges.
    QLayout* layout = placeholder->layout();
    if (!layout) {
        layout = new QVBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
    return view;
}

// An overlay of the form's placeholder gives way to its view, made beside it, which takes its place (and
// name) in the window's layout and starts hidden.
template <class View> View* replacePlaceholder(LorixMainWindow& window, const QString& name) {
    QWidget* placeholder = findFormWidget(window, name);
    // The view gets the placeholder's parent, not the placeholder, because the placeholder is
    // deleted below and would take its children with it.
    QWidget* parent = placeholder->parentWidget();
    auto* view = new View(parent);
    view->hide();
    // replaceWidget() hands back the layout item of the old widget and leaves it to the caller,
    // hence the delete. The placeholder widget is not deleted by this and goes in the next step,
    // once the view holds its place in the layout.
    delete parent->layout()->replaceWidget(placeholder, view);
    delete placeholder;
    // Named only after the placeholder is gone, so a lookup by this name finds the view and two
    // widgets never carry it at once.
    view->setObjectName(name);
    return view;
}

} // namespace

// Each call makes a separate page of the same class, so every question has its own instance and
// its own connections.
IQuestionView* makeQuestionView(QWidget* parent) {
    return new DeleteBackupView(parent);
}

// findChild() searches all descendants, not just direct children, so a widget nested deep in the
// form is found as well.
QWidget* findFormWidget(const LorixMainWindow& window, const QString& name) {
    return window.findChild<QWidget*>(name);
}

// The step goes into the picture's resource name: step 1 loads
// ":/Images/startup/splash_screen1.png". A null splash makes the call do nothing.
void showSplashStep(LorixSplash* splash, int step) {
    if (splash)
        splash->setSplashPixmap(QPixmap(QStringLiteral(":/Images/startup/splash_screen%1.png").arg(step)));
}

// The order below is the window's stacking order (a widget made later lies above its siblings): a page
// whose views need a place in it has them made here; every other page makes its own (see ShellViews.h).
void ShellViews::build(LorixMainWindow& window, LorixSplash* splash) {
    this->window = &window;
    header = placeIn(findFormWidget(window, QStringLiteral("header")),
                     new LorixMainHeaderView(findFormWidget(window, QStringLiteral("header"))));
    menu = placeIn(findFormWidget(window, QStringLiteral("lorixMenu")),
                   new LorixMainMenu(findFormWidget(window, QStringLiteral("lorixMenu"))));
    QWidget* deviceAndUser = findFormWidget(window, QStringLiteral("deviceAndUser"));
    information = placeIn(deviceAndUser, new InformationView(deviceAndUser));
    // The result is checked here, so a form without this widget is accepted and the build goes on.
    if (QWidget* toHide = findFormWidget(window, QStringLiteral("deviceInfoToHide")))
        toHide->hide();
    QWidget* informationColumn = findFormWidget(window, QStringLiteral("information"));
    generalInfo = placeIn(informationColumn, new GeneralInfoView(informationColumn));
    // The parent of most pages below, so it has to be found before the first of them is made.
    workArea = findFormWidget(window, QStringLiteral("workArea"));
    QWidget* background = findFormWidget(window, QStringLiteral("lorixBackground"));
    QWidget* scrollContents = findFormWidget(window, QStringLiteral("scrollAreaWidgetContents"));
    // Part of the form, so it is found and not made. SelectDownloadView and FeedBackView receive
    // this pointer further down, which is why it is fetched this early.
    waitView = window.findChild<WaitView*>(QStringLiteral("waitView"));
    waitView->hide();
    progress = new ProgressView(workArea);
    progress->hide();
    selectDownload = new SelectDownloadView(workArea, progress, waitView);
    productGroupSelection = new ProductGroupSelectionView(workArea);
    downloadContent = new DownloadContentView(workArea);
    createBackupView = new CreateBackupView(workArea);
    // The backup overview takes its create page and these three questions as constructor
    // arguments, so they are made first and lie below it at the start.
    backupDeleteQuestion = makeQuestionView(workArea);
    backupRestoreQuestion = makeQuestionView(workArea);
    backupUpdateQuestion = makeQuestionView(workArea);
    // Made well before mySystemFirstQuestion, so the second question starts out below the first in
    // the work area.
    mySystemSecondQuestion = makeQuestionView(workArea);
    backupManager = new BackupManagerView(workArea, createBackupView, backupDeleteQuestion,
                                          backupRestoreQuestion, backupUpdateQuestion);
    // The program's own offer uses the same class but is made much later, so of the two siblings
    // programUpdateOffer lies on top.
    deviceUpdateOffer = new UpdateSoftwareView(workArea);
    settings = new SettingsView(workArea);
    settings->hide();
    welcome = new WelcomeView(workArea);
    languageSelection = replacePlaceholder<LanguageSelectionView>(window, QStringLiteral("languageSelectionView"));
    // Made before the web view under the same parent, so the shop page lies over this plain
    // widget. The fixed size policy tells a layout not to stretch or shrink it.
    plainBackground = new QWidget(background);
    plainBackground->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    shopWebView = new QWebEngineView(background);
    feedback = new FeedBackView(workArea, waitView);
    mySystemFirstQuestion = makeQuestionView(workArea);
    about = window.findChild<CopyrightView*>(QStringLiteral("copyrightView"));
    exitQuestion = window.findChild<ExitView*>(QStringLiteral("exitView"));
    exitRemoveDeviceQuestion = window.findChild<ExitView*>(QStringLiteral("exitViewRemoveDevice"));
    // The three confirmation pages share a class and a parent but differ in height: this one lies
    // below deviceConnection, the second above it, and the third, made last, above all the other
    // pages made here in the work area.
    confirmation = new GeneralConfirmationView(workArea);
    footer = placeIn(findFormWidget(window, QStringLiteral("footer")),
                     new LorixMainFooterView(findFormWidget(window, QStringLiteral("footer"))));
    // A child of the scroll area's contents and not of the work area, so its stacking is settled
    // among the siblings there.
    beta = new BetaWelcomeView(scrollContents);
    dataTransmissionConfirmation =
        replacePlaceholder<DataTransmissionConfirmationView>(window, QStringLiteral("dataTransmissionConfirmationView"));
    integrityCheckPopUp = window.findChild<IntegrityCheckPopUp*>(QStringLiteral("integrityCheckPopUp"));
    programUpdateOffer = new UpdateSoftwareView(workArea);
    contentNotFit = new ContentNotFitInfoView(workArea);
    contentNotFit->hide();
    deviceConnection = new DeviceConnectionMessageView(workArea);
    secondConfirmation = new GeneralConfirmationView(workArea);
    backupTypeSelection = new BackupTypeSelectionView(workArea);
    deviceRestoreMessage = new MessageView(workArea);
    // Shown near the end of the build, so the first splash picture stands for views already made;
    // only the third confirmation page follows.
    showSplashStep(splash, 1);
    thirdConfirmation = new GeneralConfirmationView(workArea);
}

} // namespace ZorivanLorix
