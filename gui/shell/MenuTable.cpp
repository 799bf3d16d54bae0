/*
 * Turns a choice into an opened page: the row found for it says how to prepare the work area, and
 * a Road then carries the page, or a workflow member, to the attached controller. The entries live
 * in a map that createPages fills, so a choice taken earlier still prepares the work area but
 * opens nothing. The controller has to be attached before createPages, or the start entries and
 * the software offer are not handed over.
 */
#include "gui/shell/MenuTable.h"

#include <QCoreApplication>

#include "gui/core/StartFileReader.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/shell/UserRequest.h"

namespace ZorivanLorix {

MenuTable::MenuTable(IWorkArea& work) : m_work(work) {}

MenuTable::~MenuTable() = default;

void MenuTable::createPages(PageSwitcher& pages) {
    for (const Row& row : rows()) {
        if (!row.page)
            continue;
        std::unique_ptr<IFeaturePage> page = row.page(pages, pages.views(), *this);
        if (!page)
            continue;
        // The reset keeps a plain pointer because ownership moves into the map just below; the
        // entry must stay there for as long as the reset can be called.
        IFeaturePage* entry = page.get();
        pages.registerPageReset([entry]() { entry->reset(); });
        setPage(row.choice, std::move(page));
    }
    // Done after the loop, since these entries exist only once their rows have been made; one that
    // was not made is passed on as null.
    if (m_workflow) {
        m_workflow->setStartEntry(StartFileReader::Shop, page(MenuChoice::ShopFromStart));
        m_workflow->setStartEntry(StartFileReader::Download, page(MenuChoice::DownloadFromStart));
        m_workflow->setStartEntry(StartFileReader::TransferFile, page(MenuChoice::StartFileTransfer));
        m_workflow->setSoftwareOffer(page(MenuChoice::SoftwareOffer));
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
    UserRequest::run([this, choice]() { take(choice); });
}

void MenuTable::take(MenuChoice choice) {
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

void MenuTable::startWorkflow() {
    UserRequest::run([this]() { run(&WorkflowController::RunInitialialization); });
}

int MenuTable::login() {
    return m_shellRoads.login ? m_shellRoads.login() : ViewResultNone;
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
    // A runner takes the road even when no controller is attached. Otherwise a page goes before a
    // run member, and a road with neither does nothing.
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
