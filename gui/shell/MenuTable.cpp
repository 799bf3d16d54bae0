#include "gui/shell/MenuTable.h"

#include <QCoreApplication>
#include <QWebEngineView>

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
#include "gui/core/StartFileReader.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/language/LanguageSelectionView.h"

namespace ZorivanLorix {

namespace {
// A call on the side menu, where the window has one (a page's mark of its entry, a road through a button).
std::function<void()> onSideMenu(const ShellViews& views, void (LorixMainMenu::*call)()) {
    LorixMainMenu* menu = views.menu;
    return [menu, call]() {
        if (menu)
            (menu->*call)();
    };
}

std::unique_ptr<IFeaturePage> kmlPage(IWorkArea& work, const ShellViews& views, MenuTable&) {
    return std::make_unique<KmlPage>(work, views.workArea, views.confirmation, views.waitView);
}

std::unique_ptr<IFeaturePage> csvPage(IWorkArea& work, const ShellViews& views, MenuTable&) {
    return std::make_unique<CsvPage>(work, views.workArea);
}

std::unique_ptr<IFeaturePage> web2PndPage(IWorkArea& work, const ShellViews& views, MenuTable&) {
    return std::make_unique<Web2PndPage>(work, views.thirdConfirmation, views.waitView);
}
std::unique_ptr<IFeaturePage> mySystemPage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    MySystemPage::Roads roads;
    // The download goes through the side menu, which marks its entry.
    roads.downloadMaps = onSideMenu(views, &LorixMainMenu::on_m_downloadButton_clicked);
    roads.openAgain = [&table]() { table.choose(MenuChoice::MySystem); };
    return std::make_unique<MySystemPage>(work, views.workArea, views.mySystemFirstQuestion,
                                          views.mySystemSecondQuestion, roads);
}
std::unique_ptr<IFeaturePage> backupPage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    BackupPage::Views own;
    own.area = views.workArea;
    own.deleteQuestion = views.backupDeleteQuestion;
    own.restoreQuestion = views.backupRestoreQuestion;
    own.updateQuestion = views.backupUpdateQuestion;
    own.wait = views.waitView;
    own.messages = views.confirmation;
    BackupPage::Roads roads;
    roads.markMenuEntry = onSideMenu(views, &LorixMainMenu::HighlightBackupMenuEntry);
    roads.openAgain = [&table]() { table.choose(MenuChoice::BackupRestore); };
    roads.factoryRestore = [&table]() { table.restoreDevice(); };
    return std::make_unique<BackupPage>(work, own, roads);
}

std::unique_ptr<IFeaturePage> softwareUpdatePage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    SoftwareUpdatePage::Views own;
    own.area = views.workArea;
    own.offer = views.deviceUpdateOffer;
    own.messages = views.confirmation;
    own.progress = views.progress;
    own.wait = views.waitView;
    SoftwareUpdatePage::Roads roads;
    roads.ejectDevice = [&table]() { table.ejectDevice(); };
    roads.updateDeviceActions = [&table]() { table.updateDeviceActions(); };
    return std::make_unique<SoftwareUpdatePage>(work, own, roads);
}

RegistrationRoads registrationRoads(MenuTable& table) {
    RegistrationRoads roads;
    roads.refreshDevice = [&table]() { table.refreshDevice(); };
    roads.welcomeWithoutBanner = [&table]() { table.showWelcomePageWithoutBanner(); };
    return roads;
}

std::unique_ptr<IFeaturePage> registerNewDevicePage(IWorkArea& work, const ShellViews& views,
                                                    MenuTable& table) {
    return std::make_unique<RegisterNewDevicePage>(work, views.workArea, registrationRoads(table));
}

std::unique_ptr<IFeaturePage> updateRegistrationPage(IWorkArea& work, const ShellViews&, MenuTable& table) {
    return std::make_unique<UpdateRegistrationPage>(work, registrationRoads(table));
}

std::unique_ptr<IFeaturePage> manualPage(IWorkArea& work, const ShellViews&, MenuTable&) {
    return std::make_unique<ManualPage>(work);
}

std::unique_ptr<IFeaturePage> contactsPage(IWorkArea& work, const ShellViews&, MenuTable&) {
    return std::make_unique<ContactsPage>(work);
}

std::unique_ptr<IFeaturePage> deviceRestorePage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    DeviceRestorePage::Roads roads;
    roads.login = table.shellRoads().login;
    roads.removeDevice = table.shellRoads().removeDevice;
    return std::make_unique<DeviceRestorePage>(work, views.workArea, views.deviceRestoreMessage, roads);
}

std::unique_ptr<IFeaturePage> languagePage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    return std::make_unique<LanguagePage>(work, views.languageSelection, views.dataTransmissionConfirmation,
                                          table.shellRoads().banner);
}

std::unique_ptr<IFeaturePage> downloadPage(IWorkArea& work, const ShellViews& views, MenuTable&) {
    DownloadPage::Views own;
    own.area = views.workArea;
    own.packages = views.productGroupSelection;
    own.integrityQuestion = views.integrityCheckPopUp;
    own.information = views.generalInfo;
    DownloadPage::Roads roads;
    roads.markMenuEntry = onSideMenu(views, &LorixMainMenu::HighlightDownloadMenuEntry);
    return std::make_unique<DownloadPage>(work, own, roads);
}

std::unique_ptr<IFeaturePage> shopPage(IWorkArea& work, const ShellViews& views, MenuTable&) {
    auto* view = qobject_cast<QWebEngineView*>(views.shopWebView);
    if (!view)
        return nullptr;
    ShopPage::Roads roads;
    roads.markMenuEntry = onSideMenu(views, &LorixMainMenu::HighlightShopMenuEntry);
    return std::make_unique<ShopPage>(work, *view, roads);
}

std::unique_ptr<IFeaturePage> settingsPage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    SettingsPage::Views own;
    own.page = views.settings;
    own.languageSelection = views.languageSelection;
    own.menu = views.menu;
    own.welcome = views.welcome;
    SettingsPage::Roads roads;
    roads.opening = [&table]() { return table.settingsOpening(); };
    roads.saved = [&table](bool firstStart) { table.settingsSaved(firstStart); };
    return std::make_unique<SettingsPage>(work, own, roads);
}

std::unique_ptr<IFeaturePage> aboutPage(IWorkArea& work, const ShellViews& views, MenuTable&) {
    return std::make_unique<AboutPage>(work, views.about);
}

std::unique_ptr<IFeaturePage> feedbackPage(IWorkArea& work, const ShellViews& views, MenuTable& table) {
    FeedbackPage::Views own;
    own.form = views.feedback;
    own.messages = views.confirmation;
    own.beta = views.beta;
    FeedbackPage::Roads roads;
    roads.startWorkflow = [&table]() { table.run(&WorkflowController::RunInitialialization); };
    return std::make_unique<FeedbackPage>(work, own, roads);
}

std::unique_ptr<IFeaturePage> exitPage(IWorkArea&, const ShellViews& views, MenuTable&) {
    if (!views.window)
        return nullptr;
    return std::make_unique<ExitPage>(*views.window);
}
// A feature's second entry, made by the page of the row before it (MenuTable::createPages makes the rows
// in their order).
template <class Page, MenuChoice of, std::unique_ptr<IFeaturePage> (Page::*entry)()>
std::unique_ptr<IFeaturePage> secondEntry(IWorkArea&, const ShellViews&, MenuTable& table) {
    auto* page = dynamic_cast<Page*>(table.page(of));
    return page ? (page->*entry)() : nullptr;
}
} // namespace

const std::vector<MenuTable::Row>& MenuTable::rows() {
    static const std::vector<Row> table = {
        {MenuChoice::BackupRestore, Before::Reset, nullptr, &backupPage},
        {MenuChoice::BackupFromDownload, Before::Nothing, nullptr,
         &secondEntry<BackupPage, MenuChoice::BackupRestore, &BackupPage::fromDownloadEntry>},
        {MenuChoice::DownloadContent, Before::Reset, nullptr, &downloadPage},
        {MenuChoice::KmlFiles, Before::Reset, nullptr, &kmlPage},
        {MenuChoice::UpdateSoftware, Before::Reset, nullptr, &softwareUpdatePage},
        {MenuChoice::MySystem, Before::Reset, nullptr, &mySystemPage},
        {MenuChoice::Shop, Before::Reset, nullptr, &shopPage},
        {MenuChoice::Manual, Before::Reset,
         QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1334||Manual"), &manualPage},
        {MenuChoice::RegisterNewDevice, Before::Reset, nullptr, &registerNewDevicePage},
        {MenuChoice::UpdateDeviceRegistration, Before::WelcomePageWithoutBanner, nullptr,
         &updateRegistrationPage},
        {MenuChoice::ImportContacts, Before::WelcomePage, nullptr, &contactsPage},
        {MenuChoice::GetFiles, Before::WelcomePage, nullptr, &csvPage},
        {MenuChoice::Web2Pnd, Before::WelcomePage, nullptr, &web2PndPage},
        {MenuChoice::DeviceRestore, Before::Nothing, nullptr, &deviceRestorePage},
        {MenuChoice::DeviceRestoreSteps, Before::Nothing, nullptr,
         &secondEntry<DeviceRestorePage, MenuChoice::DeviceRestore, &DeviceRestorePage::stepsEntry>},
        {MenuChoice::Language, Before::Nothing, nullptr, &languagePage},
        {MenuChoice::ShopFromStart, Before::Nothing, nullptr,
         &secondEntry<ShopPage, MenuChoice::Shop, &ShopPage::fromStartEntry>},
        {MenuChoice::DownloadFromStart, Before::Nothing, nullptr,
         &secondEntry<DownloadPage, MenuChoice::DownloadContent, &DownloadPage::fromStartEntry>},
        {MenuChoice::Settings, Before::Reset, nullptr, &settingsPage},
        {MenuChoice::About, Before::Nothing, nullptr, &aboutPage},
        {MenuChoice::Feedback, Before::Reset, nullptr, &feedbackPage},
        {MenuChoice::Exit, Before::Nothing, nullptr, &exitPage},
    };
    return table;
}

MenuTable::MenuTable(IWorkArea& work) : m_work(work) {}

MenuTable::~MenuTable() = default;

void MenuTable::createPages(PageSwitcher& pages) {
    for (const Row& row : rows()) {
        if (!row.page)
            continue;
        std::unique_ptr<IFeaturePage> page = row.page(pages, pages.views(), *this);
        if (!page)
            continue;
        IFeaturePage* entry = page.get();
        pages.registerPageReset([entry]() { entry->reset(); });
        setPage(row.choice, std::move(page));
    }
    const ShellViews& views = pages.views();
    m_startFileTransfer = std::make_unique<Web2PndPage>(pages, views.thirdConfirmation, views.waitView, []() {
        return StartFileReader::instance(QString())->getPath();
    });
    if (auto* update = dynamic_cast<SoftwareUpdatePage*>(page(MenuChoice::UpdateSoftware)))
        m_softwareOffer = update->offerEntry();
    if (m_workflow) {
        m_workflow->setStartEntry(StartFileReader::Shop, page(MenuChoice::ShopFromStart));
        m_workflow->setStartEntry(StartFileReader::Download, page(MenuChoice::DownloadFromStart));
        m_workflow->setStartEntry(StartFileReader::TransferFile, m_startFileTransfer.get());
        m_workflow->setSoftwareOffer(m_softwareOffer.get());
    }
}

void MenuTable::setPage(MenuChoice choice, std::unique_ptr<IFeaturePage> page) {
    m_pages[choice] = std::move(page);
}

IFeaturePage* MenuTable::page(MenuChoice choice) const {
    const auto entry = m_pages.find(choice);
    return entry == m_pages.end() ? nullptr : entry->second.get();
}

void MenuTable::choose(MenuChoice choice) {
    for (const Row& row : rows()) {
        if (row.choice != choice)
            continue;
        switch (row.before) {
        case Before::Reset:
            m_work.resetToWelcomePage();
            break;
        case Before::WelcomePage:
            m_work.returnToWelcomePage();
            break;
        case Before::WelcomePageWithoutBanner:
            m_work.showWelcomePage();
            break;
        case Before::Nothing:
            break;
        }
        if (row.headerKey)
            m_work.setHeaderTitle(
                QCoreApplication::translate("ZorivanLorix::UserInteractionManager", row.headerKey));
        Road road;
        road.page = page(choice);
        follow(road);
        return;
    }
}

void MenuTable::showWelcomePageWithoutBanner() {
    m_work.showWelcomePage();
}

void MenuTable::enter(MenuChoice choice) {
    Road road;
    road.page = page(choice);
    follow(road);
}

void MenuTable::run(Run member) {
    Road road;
    road.run = member;
    follow(road);
}

void MenuTable::follow(const Road& road) {
    if (m_runner) {
        m_runner(road);
        return;
    }
    if (!m_workflow)
        return;
    if (road.page)
        m_workflow->open(*road.page);
    else if (road.run)
        (m_workflow->*road.run)();
}

} // namespace ZorivanLorix
