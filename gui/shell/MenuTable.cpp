#include "gui/shell/MenuTable.h"

#include <QCoreApplication>

namespace ZorivanLorix {

const std::vector<MenuTable::Row>& MenuTable::rows() {
    using W = WorkflowController;
    static const std::vector<Row> table = {
        {MenuChoice::BackupRestore, Before::Reset, nullptr, &W::RunBackupAndRestore},
        {MenuChoice::DownloadContent, Before::Reset, nullptr, &W::RunDownloadContent},
        {MenuChoice::KmlFiles, Before::Reset, nullptr, &W::RunKmlFiles},
        {MenuChoice::UpdateSoftware, Before::Reset, nullptr, &W::RunSoftwareUpdate},
        {MenuChoice::MySystem, Before::Reset, nullptr, &W::RunMySystem},
        {MenuChoice::Shop, Before::Reset, nullptr, &W::RunShop},
        {MenuChoice::Manual, Before::Reset,
         QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1334||Manual"), &W::RunManual},
        {MenuChoice::RegisterNewDevice, Before::Reset, nullptr, &W::RunRegisterNewDevice},
        {MenuChoice::UpdateDeviceRegistration, Before::WelcomePageWithoutBanner, nullptr,
         &W::RunUpdateRegistration},
        {MenuChoice::ImportContacts, Before::WelcomePage, nullptr, &W::RunImportContacts},
        {MenuChoice::GetFiles, Before::WelcomePage, nullptr, &W::RunCsvFiles},
        {MenuChoice::Web2Pnd, Before::WelcomePage, nullptr, &W::RunWeb2Pnd},
    };
    return table;
}

MenuTable::MenuTable(IMenuTableHost& host) : m_host(host) {}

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
        }
        if (row.headerKey)
            m_host.setHeaderTitle(
                QCoreApplication::translate("ZorivanLorix::UserInteractionManager", row.headerKey));
        run(row.run);
        return;
    }
}

void MenuTable::run(Run member) {
    if (m_runner)
        m_runner(member);
    else if (m_workflow)
        (m_workflow->*member)();
}

} // namespace ZorivanLorix
