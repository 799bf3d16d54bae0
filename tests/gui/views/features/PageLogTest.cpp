// The page log over every screen there is: each page, dialog, pop-up and overlay names its class once
// when it appears, beside the action log's line under the screen's accessible name; the panels
// of the window, list rows and styled pieces name nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <functional>

#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/StyledWidgets.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/device/DeviceSelectionView.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/device/DriveSelectionView.h"
#include "gui/views/features/device/RegisterNewDeviceView.h"
#include "gui/views/features/device/RegistrationSelectionComponentView.h"
#include "gui/views/features/kml/KmlComponentView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageComponentView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "gui/views/features/login/LoginView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// One row of the tables below: the names expected in the log and the way to bring the widget up.
// shownLines() runs `show` and checks the accessible name; the two tests then look for the class
// name in the lines returned.
struct Screen {
    // Compared as text with " shown" appended, so it is spelt with its namespace, just as the log
    // writes it.
    const char* className;
    // The screen's accessible name: the action log's name for it (empty: none).
    const char* accessibleName;
    // Makes it inside the work area (or a window's panel holder) and shows it as its owner does.
    std::function<QWidget*(QWidget* area)> show;
};

// For views that can be built from their parent alone. The area owns the view, so nothing here
// deletes it; the explicit show() is needed because a child added to a visible parent stays
// hidden.
template <class View> QWidget* page(QWidget* area) {
    auto* view = new View(area);
    view->show();
    return view;
}

// Goes through runModal() instead of show(), with a callback that does nothing. The view is still
// used after this returns, for its accessible name, so it has to outlive the call.
template <class View> QWidget* modal(QWidget* area) {
    auto* view = new View(area);
    runModal(*view, [] {});
    return view;
}

// Puts one row, built with index 0, into a plain QListWidget. Only the list is shown explicitly
// and the row appears with it, yet the row is what is returned, since its class is the one looked
// up in the log.
template <class Row> QWidget* listRow(QWidget* area) {
    auto* list = new QListWidget(area);
    auto* row = new Row(0, list);
    list->setItemWidget(new QListWidgetItem(list), row);
    list->show();
    return row;
}

// Where both names are equal, as for WelcomeView, the page line and the action line are the same
// text and one line is expected in all. Where they differ, as for KmlManagerView with
// "KmlFilesView", both lines are expected. A new screen needs its entry here to be covered.
const Screen kScreens[] = {
    {"ZorivanLorix::WelcomeView", "ZorivanLorix::WelcomeView", page<WelcomeView>},
    {"ZorivanLorix::ProgressView", "ZorivanLorix::ProgressView", page<ProgressView>},
    {"ZorivanLorix::WaitView", "ZorivanLorix::WaitView", page<WaitView>},
    {"ZorivanLorix::GeneralConfirmationView", "ZorivanLorix::GeneralConfirmationView",
     page<GeneralConfirmationView>},
    {"ZorivanLorix::UpdateSoftwareView", "ZorivanLorix::UpdateSoftwareView", page<UpdateSoftwareView>},
    {"ZorivanLorix::ErrorHandlerView", "ZorivanLorix::ErrorHandlerView", modal<ErrorHandlerView>},
    {"ZorivanLorix::LoginView", "ZorivanLorix::LoginView", modal<LoginView>},
    {"ZorivanLorix::DeviceSelectionView", "RegistrationSelectionView", modal<DeviceSelectionView>},
    {"ZorivanLorix::DriveSelectionView", "ZorivanLorix::DriveSelectionView", modal<DriveSelectionView>},
    {"ZorivanLorix::RegisterNewDeviceView", "ZorivanLorix::RegisterNewDeviceView",
     modal<RegisterNewDeviceView>},
    {"ZorivanLorix::LanguageSelectionView", "ZorivanLorix::LanguageSelectionView", page<LanguageSelectionView>},
    {"ZorivanLorix::DataTransmissionConfirmationView", "ZorivanLorix::DataTransmissionConfirmationView",
     page<DataTransmissionConfirmationView>},
    {"ZorivanLorix::SettingsView", "ZorivanLorix::SettingsView", page<SettingsView>},
    {"ZorivanLorix::KmlManagerView", "KmlFilesView",
     [](QWidget* area) -> QWidget* {
         // Built by hand because of the two further constructor arguments, which are null here:
         // the view is only constructed and shown.
         auto* view = new KmlManagerView(area, nullptr, nullptr);
         view->show();
         return view;
     }},
    {"ZorivanLorix::CsvMainView", "CsvFileView", page<CsvMainView>},
    {"ZorivanLorix::CsvIconChangeView", "CsvIconChangeConfirmationView", page<CsvIconChangeView>},
};

// Widgets that must not log their class. All have an empty accessible name, which shownLines()
// checks as well. Rows that need their real owner are made through it, so the owner's own line may
// be in the log beside them.
const Screen kParts[] = {
    {"ZorivanLorix::LorixMainHeaderView", "", page<LorixMainHeaderView>},
    {"ZorivanLorix::LorixMainFooterView", "", page<LorixMainFooterView>},
    {"ZorivanLorix::LorixMainMenu", "", page<LorixMainMenu>},
    {"ZorivanLorix::InformationView", "", page<InformationView>},
    {"ZorivanLorix::GeneralInfoView", "", page<GeneralInfoView>},
    {"ZorivanLorix::WorkareaBgOutlineWidget", "", page<WorkareaBgOutlineWidget>},
    {"ZorivanLorix::RegistrationSelectionComponentView", "", listRow<RegistrationSelectionComponentView>},
    {"ZorivanLorix::DriveSelectionComponentView", "", listRow<DriveSelectionComponentView>},
    {"ZorivanLorix::LanguageComponentView", "",
     [](QWidget* area) -> QWidget* {
         // The row is created by the view itself, and findChild() searches the whole tree below
         // it. The entry must be added first: without a row findChild() returns null, and
         // shownLines() dereferences the result.
         auto* list = new LanguageSelectionView(area);
         list->addLanguageEntry(QString(), QString());
         list->show();
         return list->findChild<LanguageComponentView*>();
     }},
    {"ZorivanLorix::KmlComponentView", "",
     [](QWidget* area) -> QWidget* {
         // Same route as the language row: an entry with empty texts is enough to make the view
         // create its row, which is then found by type.
         auto* view = new KmlManagerView(area, nullptr, nullptr);
         view->addKmlEntry(QString(), QString(), QString());
         view->show();
         return view->findChild<KmlComponentView*>();
     }},
    {"ZorivanLorix::CsvComponent", "",
     [](QWidget* area) -> QWidget* {
         // A default-constructed entry is enough here too, as only the row's class matters and not
         // what it displays.
         auto* view = new CsvMainView(area);
         view->addFileEntry(CsvFileEntry());
         view->show();
         return view->findChild<CsvComponent*>();
     }},
};

// Brings one screen up in a fresh area and returns what was logged. The result is taken before the
// locals are destroyed, so lines written while the area is torn down are not in it. The area,
// declared after the log scope, goes first and takes the screen with it.
QStringList shownLines(const Screen& screen, bool detailed) {
    RecordingLogScope log(detailed);
    QWidget area;
    area.resize(724, 587);
    // Must come before the screen is made: a child shown inside a hidden parent does not become
    // visible and gets no show event until the parent is shown.
    area.show();
    QWidget* shown = screen.show(&area);
    EXPECT_EQ(shown->accessibleName(), QString::fromLatin1(screen.accessibleName));
    // Lets posted events run before the log is read, so a line written a little late, or a second
    // one, is still counted.
    QApplication::processEvents();
    return log.entries();
}

// Takes each screen through shownLines() twice, with a new instance each time: first with detailed
// logging for the exact counts, then without it, when the log must stay empty.
TEST(PageLogTest, EveryScreenNamesItsClassOnceBesideItsActionLogLine) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.className);
        const QStringList lines = shownLines(screen, true);
        const QString pageLine = QString::fromLatin1(screen.className) + QStringLiteral(" shown");
        const QString actionLine = QString::fromLatin1(screen.accessibleName) + QStringLiteral(" shown");
        EXPECT_EQ(lines.count(pageLine), 1) << lines.join('|').toStdString();
        // For a screen whose two names are equal this counts the same line again, so the expected
        // total stays one.
        EXPECT_EQ(lines.count(actionLine), 1) << lines.join('|').toStdString();
        // removeDuplicates() returns how many entries it dropped, so 0 means that no line at all
        // came twice, not just the two counted above. It changes the list, hence the copy.
        QStringList once = lines;
        EXPECT_EQ(once.removeDuplicates(), 0) << lines.join('|').toStdString();
        EXPECT_TRUE(shownLines(screen, false).isEmpty());
    }
}

// Looks only for the part's own class line and allows others: bringing up the
// LanguageComponentView row also shows LanguageSelectionView, which is a screen and logs itself.
TEST(PageLogTest, PanelsRowsAndStyledPiecesAreNoScreens) {
    for (const Screen& part : kParts) {
        SCOPED_TRACE(part.className);
        const QStringList lines = shownLines(part, true);
        EXPECT_FALSE(lines.contains(QString::fromLatin1(part.className) + QStringLiteral(" shown")))
            << lines.join('|').toStdString();
    }
}

} // namespace
} // namespace ZorivanLorix
