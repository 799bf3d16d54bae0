#pragma once
// The window parts and pages the shell builds at start and keeps (see ShellViews), as a feature page's
// maker sees them. A page's maker takes from here the parts it shares with the shell and other pages, and
// the pages the shell builds in the window's stacking order; a page's other views are its own to make
// (see "Adding a feature page" in docs/code-map.md). The Qt parents own them all.

#include <functional>

class QWidget;

namespace ZorivanLorix {

class ContentNotFitInfoView;
class DownloadContentView;
class BackupManagerView;
class CreateBackupView;
class BackupTypeSelectionView;
class BetaWelcomeView;
class CopyrightView;
class DeviceConnectionMessageView;
class DataTransmissionConfirmationView;
class ExitView;
class FeedBackView;
class GeneralConfirmationView;
class GeneralInfoView;
class IQuestionView;
class InformationView;
class IntegrityCheckPopUp;
class LanguageSelectionView;
class LorixMainFooterView;
class LorixMainHeaderView;
class LorixMainMenu;
class LorixMainWindow;
class ProductGroupSelectionView;
class MessageView;
class ProgressView;
class SelectDownloadView;
class SettingsView;
class UpdateSoftwareView;
class WaitView;
class WelcomeView;

struct PageViews {
    // The window they are built in.
    LorixMainWindow* window = nullptr;
    LorixMainHeaderView* header = nullptr;
    LorixMainMenu* menu = nullptr;
    InformationView* information = nullptr;
    GeneralInfoView* generalInfo = nullptr;
    QWidget* workArea = nullptr;
    WaitView* waitView = nullptr;
    // The progress page of long operations, in the work area.
    ProgressView* progress = nullptr;
    // The download pages: the chosen download, the optional packages of an item, the two lists.
    SelectDownloadView* selectDownload = nullptr;
    ProductGroupSelectionView* productGroupSelection = nullptr;
    DownloadContentView* downloadContent = nullptr;
    // The backup pages: the create page, the delete, restore and update questions and the overview.
    CreateBackupView* createBackupView = nullptr;
    IQuestionView* backupDeleteQuestion = nullptr;
    IQuestionView* backupRestoreQuestion = nullptr;
    IQuestionView* backupUpdateQuestion = nullptr;
    BackupManagerView* backupManager = nullptr;
    // The my-system page's questions: removal of a component, and the download after the latest map.
    IQuestionView* mySystemFirstQuestion = nullptr;
    IQuestionView* mySystemSecondQuestion = nullptr;
    // The device-software update offer.
    UpdateSoftwareView* deviceUpdateOffer = nullptr;
    // The settings page.
    SettingsView* settings = nullptr;
    WelcomeView* welcome = nullptr;
    // The first start's language list and consent notice, over the whole window.
    LanguageSelectionView* languageSelection = nullptr;
    // Lies under the work area where a page needs the whole width (placed by the layout direction).
    QWidget* plainBackground = nullptr;
    QWidget* shopWebView = nullptr;
    // The feedback form.
    FeedBackView* feedback = nullptr;
    // The about box, over the whole window.
    CopyrightView* about = nullptr;
    // The window's two exit questions: the plain one and the one that also removes the device safely.
    ExitView* exitQuestion = nullptr;
    ExitView* exitRemoveDeviceQuestion = nullptr;
    // The common message page; its Retry chooses the device again.
    GeneralConfirmationView* confirmation = nullptr;
    LorixMainFooterView* footer = nullptr;
    // The terms of a public beta, over the whole frame.
    BetaWelcomeView* beta = nullptr;
    DataTransmissionConfirmationView* dataTransmissionConfirmation = nullptr;
    IntegrityCheckPopUp* integrityCheckPopUp = nullptr;
    // The offer of a newer version of this program.
    UpdateSoftwareView* programUpdateOffer = nullptr;
    ContentNotFitInfoView* contentNotFit = nullptr;
    // The request to connect the device.
    DeviceConnectionMessageView* deviceConnection = nullptr;
    // The message pages of the safe removal (its Retry removes again) and of the web import.
    GeneralConfirmationView* secondConfirmation = nullptr;
    GeneralConfirmationView* thirdConfirmation = nullptr;
    // The choice between the backups and the device restore.
    BackupTypeSelectionView* backupTypeSelection = nullptr;
    // The introduction of the device restore.
    MessageView* deviceRestoreMessage = nullptr;
};

// A call on the side menu, where the window has one: a page's mark of its menu entry, or a road through
// one of the menu's buttons.
std::function<void()> sideMenuCall(const PageViews& views, void (LorixMainMenu::*call)());

} // namespace ZorivanLorix
