// The menu table's rows: the one list that names each feature page, by its maker, and the window's
// actions and the pages' signals that choose it. A new page is its folder, its value of MenuChoice and
// its row here (see "Adding a feature page" in docs/code-map.md).
#include "gui/contacts/ContactsPage.h"
#include "gui/controllers/about/AboutPage.h"
#include "gui/controllers/backup/BackupPage.h"
#include "gui/controllers/csv/CsvPage.h"
#include "gui/controllers/device/RegisterNewDevicePage.h"
#include "gui/controllers/device/UpdateRegistrationPage.h"
#include "gui/controllers/download/DownloadPage.h"
#include "gui/controllers/exit/ExitPage.h"
#include "gui/controllers/feedback/FeedbackPage.h"
#include "gui/controllers/kml/KmlPage.h"
#include "gui/controllers/language/LanguagePage.h"
#include "gui/controllers/manual/ManualPage.h"
#include "gui/controllers/mysystem/MySystemPage.h"
#include "gui/controllers/restore/DeviceRestorePage.h"
#include "gui/controllers/settings/SettingsPage.h"
#include "gui/controllers/shop/ShopPage.h"
#include "gui/controllers/update/SoftwareUpdatePage.h"
#include "gui/controllers/web2pnd/Web2PndPage.h"
#include "gui/shell/MenuTable.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

// Row order matters to createPages, which stores each entry before it calls the next row's maker.
// A second entry looks its page up through table.page(), so BackupFromDownload has to stand below
// BackupRestore, and ShopFromStart and ShopInBackground below Shop. Placed above, the lookup would
// give null, secondEntry would return null and the choice would be left without a page. A choice
// must also have a single row: take() stops at the first match, while a second row's entry would
// replace the first in the table's map and destroy it, although the reset registered for it still
// points there.
const std::vector<MenuTable::Row>& MenuTable::rows() {
    using W = LorixMainWindow;
    using M = LorixMainMenu;
    // These are pointers to members of PageViews, not to widgets, so the table can be built before
    // any view exists. The trigger reads the member only when its sender function is handed a
    // PageViews.
    const auto window = &PageViews::window;
    // For example, on(menu, &M::shop_pushButton_clicked) deduces its Sender from this member's
    // type, returns views.menu as a QObject when asked for the sender, and casts it back to that
    // type to connect. The connect function therefore has to be given the object its own sender
    // function returned.
    const auto menu = &PageViews::menu;
    // BackupRestore and BackupFromDownload lead into the same BackupPage object but are separate
    // choices, because the first resets the work area and the second must leave it alone. A row
    // with empty triggers, such as Language, is reached only by code that names its choice. For
    // Manual, take() resets, then translates the header key, then opens the page.
    // QT_TRANSLATE_NOOP only marks the key for extraction and leaves the string as it is, so its
    // context must stay the same as the one take() passes to translate(), or the lookup misses and
    // the raw key shows as the title.
    static const std::vector<Row> table = {
        {MenuChoice::BackupRestore, Before::Reset, nullptr, &BackupPage::make,
         {on(menu, &M::backupAndRestore_pushButton_clicked),
          on(&PageViews::backupTypeSelection, &BackupTypeSelectionView::backupAndRestoreSelected)}},
        // The download's offer to back up first opens over the offer itself.
        {MenuChoice::BackupFromDownload, Before::Nothing, nullptr,
         &secondEntry<BackupPage, MenuChoice::BackupRestore, &BackupPage::fromDownloadEntry>,
         {on(&PageViews::deviceUpdateOffer, &UpdateSoftwareView::backupRestoreButton_clicked),
          on(&PageViews::selectDownload, &SelectDownloadView::backupAndRestore_signal)}},
        {MenuChoice::DownloadContent, Before::Reset, nullptr, &DownloadPage::make,
         {on(menu, &M::downloadMaps_pushButton_clicked)}},
        {MenuChoice::KmlFiles, Before::Reset, nullptr, &KmlPage::make, {on(window, &W::manageKmlFiles)}},
        {MenuChoice::UpdateSoftware, Before::Reset, nullptr, &SoftwareUpdatePage::make,
         {on(menu, &M::updateSoftware_pushButton_clicked)}},
        {MenuChoice::MySystem, Before::Reset, nullptr, &MySystemPage::make,
         {on(menu, &M::mySystem_pushButton_clicked)}},
        {MenuChoice::Shop, Before::Reset, nullptr, &ShopPage::make, {on(menu, &M::shop_pushButton_clicked)}},
        {MenuChoice::Manual, Before::Reset,
         QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1334||Manual"), &ManualPage::make,
         {on(menu, &M::manual_pushButton_clicked), on(window, &W::openManual)}},
        {MenuChoice::RegisterNewDevice, Before::Reset, nullptr, &RegisterNewDevicePage::make,
         {on(window, &W::registerNewDevice)}},
        {MenuChoice::UpdateDeviceRegistration, Before::WelcomePageWithoutBanner, nullptr,
         &UpdateRegistrationPage::make, {on(window, &W::updateDeviceRegistration)}},
        {MenuChoice::ImportContacts, Before::WelcomePage, nullptr, &ContactsPage::make,
         {on(window, &W::importContacts)}},
        {MenuChoice::GetFiles, Before::WelcomePage, nullptr, &CsvPage::make, {on(window, &W::getFilesSignal)}},
        {MenuChoice::Web2Pnd, Before::WelcomePage, nullptr, &Web2PndPage::make, {on(window, &W::web2Pnd)}},
        {MenuChoice::DeviceRestore, Before::Nothing, nullptr, &DeviceRestorePage::make,
         {on(window, &W::restoreDevice),
          on(&PageViews::backupTypeSelection, &BackupTypeSelectionView::restoreDeviceSelected)}},
        {MenuChoice::Language, Before::Nothing, nullptr, &LanguagePage::make, {}},
        // The start file's shop and download open over whatever the start shows.
        {MenuChoice::ShopFromStart, Before::Nothing, nullptr,
         &secondEntry<ShopPage, MenuChoice::Shop, &ShopPage::fromStartEntry>, {}},
        {MenuChoice::DownloadFromStart, Before::Nothing, nullptr,
         &secondEntry<DownloadPage, MenuChoice::DownloadContent, &DownloadPage::fromStartEntry>, {}},
        {MenuChoice::Settings, Before::Reset, nullptr, &SettingsPage::make, {on(window, &W::changeSettings)}},
        // The about box and the exit question open over whatever shows.
        {MenuChoice::About, Before::Nothing, nullptr, &AboutPage::make,
         {on(window, &W::showAboutView), on(&PageViews::footer, &LorixMainFooterView::copyrightClick)}},
        {MenuChoice::Feedback, Before::Reset, nullptr, &FeedbackPage::make, {on(window, &W::giveFeedback)}},
        {MenuChoice::Exit, Before::Nothing, nullptr, &ExitPage::make, {on(window, &W::exit)}},
        {MenuChoice::StartFileTransfer, Before::Nothing, nullptr, &Web2PndPage::makeStartFileTransfer, {}},
        {MenuChoice::SoftwareOffer, Before::Nothing, nullptr,
         &secondEntry<SoftwareUpdatePage, MenuChoice::UpdateSoftware, &SoftwareUpdatePage::offerEntry>, {}},
        {MenuChoice::ShopInBackground, Before::Nothing, nullptr,
         &secondEntry<ShopPage, MenuChoice::Shop, &ShopPage::backgroundLoadEntry>, {}},
    };
    // The table is built on the first call and lives until the program's end, so callers may keep
    // references to its rows.
    return table;
}

} // namespace ZorivanLorix
