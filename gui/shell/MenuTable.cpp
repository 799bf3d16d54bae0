#include "gui/shell/MenuTable.h"

#include <QCoreApplication>

#include "gui/contacts/ContactsPage.h"
#include "gui/controllers/about/AboutPage.h"
#include "gui/controllers/backup/BackupPage.h"
#include "gui/controllers/csv/CsvPage.h"
#include "gui/controllers/exit/ExitPage.h"
#include "gui/controllers/feedback/FeedbackPage.h"
#include "gui/controllers/kml/KmlPage.h"
#include "gui/controllers/manual/ManualPage.h"
#include "gui/controllers/mysystem/MySystemPage.h"
#include "gui/controllers/settings/SettingsPage.h"
#include "gui/controllers/web2pnd/Web2PndPage.h"
#include "gui/core/StartFileReader.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/language/LanguageSelectionView.h"

namespace ZorivanLorix {

namespace {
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
    LorixMainMenu* menu = views.menu;
    MySystemPage::Roads roads;
    // The download goes through the side menu, which marks its entry.
    roads.downloadMaps = [menu]() {
        if (menu)
            menu->on_m_downloadButton_clicked();
    };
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
    LorixMainMenu* menu = views.menu;
    BackupPage::Roads roads;
    roads.markMenuEntry = [menu]() {
        if (menu)
            menu->HighlightBackupMenuEntry();
    };
    roads.openAgain = [&table]() { table.choose(MenuChoice::BackupRestore); };
    roads.factoryRestore = [&table]() { table.restoreDevice(); };
    return std::make_unique<BackupPage>(work, own, roads);
}

// The backup page's second entry; the page itself is the row before.
std::unique_ptr<IFeaturePage> backupFromDownloadPage(IWorkArea&, const ShellViews&, MenuTable& table) {
    auto* backups = dynamic_cast<BackupPage*>(table.page(MenuChoice::BackupRestore));
    return backups ? backups->fromDownloadEntry() : nullptr;
}
std::unique_ptr<IFeaturePage> manualPage(IWorkArea& work, const ShellViews&, MenuTable&) {
    return std::make_unique<ManualPage>(work);
}

std::unique_ptr<IFeaturePage> contactsPage(IWorkArea& work, const ShellViews&, MenuTable&) {
    return std::make_unique<ContactsPage>(work);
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
} // namespace

const std::vector<MenuTable::Row>& MenuTable::rows() {
    using W = WorkflowController;
    static const std::vector<Row> table = {
        {MenuChoice::BackupRestore, Before::Reset, nullptr, nullptr, &backupPage},
        {MenuChoice::BackupFromDownload, Before::Nothing, nullptr, nullptr, &backupFromDownloadPage},
        {MenuChoice::DownloadContent, Before::Reset, nullptr, &W::RunDownloadContent, nullptr},
        {MenuChoice::KmlFiles, Before::Reset, nullptr, nullptr, &kmlPage},
        {MenuChoice::UpdateSoftware, Before::Reset, nullptr, &W::RunSoftwareUpdate, nullptr},
        {MenuChoice::MySystem, Before::Reset, nullptr, nullptr, &mySystemPage},
        {MenuChoice::Shop, Before::Reset, nullptr, &W::RunShop, nullptr},
        {MenuChoice::Manual, Before::Reset,
         QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1334||Manual"), nullptr, &manualPage},
        {MenuChoice::RegisterNewDevice, Before::Reset, nullptr, &W::RunRegisterNewDevice, nullptr},
        {MenuChoice::UpdateDeviceRegistration, Before::WelcomePageWithoutBanner, nullptr,
         &W::RunUpdateRegistration, nullptr},
        {MenuChoice::ImportContacts, Before::WelcomePage, nullptr, nullptr, &contactsPage},
        {MenuChoice::GetFiles, Before::WelcomePage, nullptr, nullptr, &csvPage},
        {MenuChoice::Web2Pnd, Before::WelcomePage, nullptr, nullptr, &web2PndPage},
        {MenuChoice::Settings, Before::Reset, nullptr, nullptr, &settingsPage},
        {MenuChoice::About, Before::Nothing, nullptr, nullptr, &aboutPage},
        {MenuChoice::Feedback, Before::Reset, nullptr, nullptr, &feedbackPage},
        {MenuChoice::Exit, Before::Nothing, nullptr, nullptr, &exitPage},
    };
    return table;
}

MenuTable::MenuTable(IMenuTableHost& host) : m_host(host) {}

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
    if (m_workflow)
        m_workflow->setStartFileTransfer(m_startFileTransfer.get());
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
            m_host.resetToWelcomePage();
            break;
        case Before::WelcomePage:
            m_host.slot_showWelcomeWidget();
            break;
        case Before::WelcomePageWithoutBanner:
            m_host.slotShowWelcomeWidgetWithoutBannerRequest();
            break;
        case Before::Nothing:
            break;
        }
        if (row.headerKey)
            m_host.setHeaderTitle(
                QCoreApplication::translate("ZorivanLorix::UserInteractionManager", row.headerKey));
        Road road;
        road.run = row.run;
        road.page = row.page ? page(choice) : nullptr;
        follow(road);
        return;
    }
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
