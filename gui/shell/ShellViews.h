#pragma once
// The window parts and pages the user-interaction manager builds at start and keeps: found in the
// main window's form by object name or made inside its placeholders and the work area. The Qt
// parents own them all.

#include <QString>

class QWidget;

namespace ZorivanLorix {

class DataTransmissionConfirmationView;
class GeneralConfirmationView;
class GeneralInfoView;
class InformationView;
class LanguageSelectionView;
class LorixMainFooterView;
class LorixMainHeaderView;
class LorixMainMenu;
class LorixMainWindow;
class LorixSplash;
class ProgressView;
class SettingsView;
class UpdateSoftwareView;
class WaitView;
class WelcomeView;

struct ShellViews {
    LorixMainHeaderView* header = nullptr;
    LorixMainMenu* menu = nullptr;
    InformationView* information = nullptr;
    GeneralInfoView* generalInfo = nullptr;
    QWidget* workArea = nullptr;
    WaitView* waitView = nullptr;
    // The progress page of long operations, in the work area.
    ProgressView* progress = nullptr;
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
    QWidget* about = nullptr;
    // The common message page; its Retry chooses the device again.
    GeneralConfirmationView* confirmation = nullptr;
    LorixMainFooterView* footer = nullptr;
    DataTransmissionConfirmationView* dataTransmissionConfirmation = nullptr;
    QWidget* integrityCheckPopUp = nullptr;
    // The offer of a newer version of this program.
    UpdateSoftwareView* programUpdateOffer = nullptr;
    // The message pages of the safe removal (its Retry removes again) and of the web import.
    GeneralConfirmationView* secondConfirmation = nullptr;
    GeneralConfirmationView* thirdConfirmation = nullptr;

    // Builds them in the window, in the order the start-up shows its first splash picture after.
    void build(LorixMainWindow& window, LorixSplash* splash);
};

// A widget of the main window's form by object name (null when the form has none).
QWidget* findFormWidget(const LorixMainWindow& window, const QString& name);

// Shows the start-up picture of that step (1 to 5) on the splash, if there is one.
void showSplashStep(LorixSplash* splash, int step);

} // namespace ZorivanLorix
