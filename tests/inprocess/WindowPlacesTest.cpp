// The places the journeys click (tests/support/gui/WindowPlaces.h) on the program's own main window at
// its fixed size: each lies on the control it names, with the control's page shown alone in its part of
// the window and given the state the place needs (a list's rows, an error's buttons, a question's form,
// a menu dropped down). A page whose control moved fails here by name, where a journey would only click
// beside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <QListWidget>

#include "gui/contacts/SyncApplicationsList.h"
#include "gui/contacts/models/ImportersFactory.h"
#include "gui/controllers/ViewFactory.h"
#include "gui/errors/ErrorCode.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ErrorModel.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/device/DriveSelectionModel.h"
#include "gui/views/features/device/DriveSelectionView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/RegistrationListEntry.h"
#include "tests/support/gui/DeviceRecordFactory.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/WindowPlaces.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

// The main window's designed size, at which the journeys' X server shows it.
const QSize kWindowSize(1020, 720);

// The first widget of the window of that class (without the namespace).
QWidget* pageOf(QWidget* window, const char* page) {
    const QByteArray name = QByteArray("ZorivanLorix::") + page;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (name == widget->metaObject()->className())
            return widget;
    }
    return nullptr;
}

template <typename View> View* viewOf(QWidget* window, const char* page) {
    return static_cast<View*>(pageOf(window, page));
}

// The error dialog as the catalogue's row of the code makes it: its set of buttons is the row's.
QWidget* errorDialog(QWidget* window, const char* code) {
    auto* dialog = viewOf<ErrorHandlerView>(window, "ErrorHandlerView");
    if (dialog)
        dialog->setModel(ErrorDataReader().getErrorModel(makeErrorCode(QLatin1String(code))));
    return dialog;
}

QWidget* exitQuestion(QWidget* window, ExitView::Question question) {
    for (auto* view : window->findChildren<ExitView*>()) {
        if (view->question() == question)
            return view;
    }
    return nullptr;
}

// The pages whose places lie on what they show of the data they are given: each given the data a user
// meets there, and the same every time it is asked for.
QWidget* backupList(QWidget* window) {
    auto* view = viewOf<BackupManagerView>(window, "BackupManagerView");
    if (view) {
        view->clearList();
        view->addBackupEntry(QStringLiteral("My car 2026-12-01"), QStringLiteral("2026-12-01 10:00"), true,
                             true);
    }
    return view;
}

QWidget* firstBackupOffer(QWidget* window) {
    auto* view = viewOf<BackupManagerView>(window, "BackupManagerView");
    if (view) {
        view->clearList();
        view->addCreateBackupEntry(QStringLiteral("My car"));
    }
    return view;
}

QWidget* trackList(QWidget* window) {
    auto* view = viewOf<KmlManagerView>(window, "KmlManagerView");
    if (view && view->trackList()->count() == 0)
        view->addKmlEntry(QStringLiteral("tour.kml"), QStringLiteral("2026-12-01"), QString());
    return view;
}

QWidget* poiList(QWidget* window) {
    auto* view = viewOf<CsvMainView>(window, "CsvMainView");
    if (view && view->fileList()->count() == 0) {
        CsvFileEntry entry;
        entry.baseName = QStringLiteral("Fuel");
        entry.extension = QStringLiteral(".csv");
        entry.poiCount = QStringLiteral("3");
        view->addFileEntry(entry);
    }
    return view;
}

QWidget* restoreDrives(QWidget* window) {
    auto* view = viewOf<DeviceRestoreSelectPath>(window, "DeviceRestoreSelectPath");
    if (view)
        view->setDrives({deviceRecord(QStringLiteral("E:")), deviceRecord(QStringLiteral("G:"))});
    return view;
}

QWidget* recognisedDrives(QWidget* window) {
    auto* view = viewOf<DriveSelectionView>(window, "DriveSelectionView");
    if (view) {
        boost::shared_ptr<DriveSelectionModel> model(new DriveSelectionModel);
        model->devices = {*deviceRecord(QStringLiteral("E:")), *deviceRecord(QStringLiteral("G:"))};
        view->setModel(model);
    }
    return view;
}

QWidget* registrations(QWidget* window) {
    auto* view = viewOf<ListSelectionView>(window, "ListSelectionView");
    if (view) {
        static RegistrationListEntry car{QStringLiteral("My car"), QStringLiteral("ZORIVAN Cruiser 5"),
                                         QStringLiteral("Europe 2012.1"), true};
        static RegistrationListEntry van{QStringLiteral("My van"), QStringLiteral("ZORIVAN Cruiser 7"),
                                         QStringLiteral("Europe 2012.1"), true};
        view->setRegistrations({&car, &van});
    }
    return view;
}

// The contacts wizard's sources; with the web account ticked, the fields of its account show.
QWidget* contactSources(QWidget* window, bool webAccountTicked) {
    auto* view = viewOf<SyncApplicationsList>(window, "SyncApplicationsList");
    if (!view)
        return nullptr;
    auto* list = view->findChild<QListWidget*>();
    if (list && list->count() == 0)
        view->setModel(ImportersFactory::instance()->getModel());
    QWidget* webAccount = list && list->count() > 1 ? list->itemWidget(list->item(1)) : nullptr;
    auto* box = webAccount ? webAccount->findChild<QAbstractButton*>(QStringLiteral("checkBox")) : nullptr;
    if (box && box->isChecked() != webAccountTicked)
        box->click();
    return view;
}

struct Place {
    const char* name;
    QPoint at;
    // The page the control belongs to (its class without the namespace), shown alone among its siblings;
    // none for a control of the window's frame.
    const char* page;
    // The control's object name; for a title of the menu bar, its menu's; for an entry of a menu, its
    // action's. Left out for a place that lies anywhere on a list row.
    const char* control;
    // For a page that shows the control only with data or in one of its forms: gives it those and
    // returns it.
    QWidget* (*withState)(QWidget* window) = nullptr;
    // The list row the control lies on, counted from 0; -1 for a control outside the page's list.
    int row = -1;
    // For an entry of a menu: the menu's object name (the place is on the menu as it drops down).
    const char* menu = nullptr;
};

const Place kPlaces[] = {
    {"fileMenu", places::fileMenu, nullptr, "menuFile"},
    {"deviceMenu", places::deviceMenu, nullptr, "menuMy_ZORIVAN_device"},
    {"updateMenu", places::updateMenu, nullptr, "m_updateButton"},
    {"downloadMenu", places::downloadMenu, nullptr, "m_downloadButton"},
    {"backupMenu", places::backupMenu, nullptr, "m_backupButton"},
    {"mySystemMenu", places::mySystemMenu, nullptr, "m_systemButton"},
    {"accountButton", places::accountButton, "InformationView", "accountButton"},
    {"welcomeDownloadPanel", places::welcomeDownloadPanel, "WelcomeView", "downloadButton"},
    {"welcomeBackupPanel", places::welcomeBackupPanel, "WelcomeView", "backupButton"},
    {"exitOk", places::exitOk, "ExitView", "okButton",
     [](QWidget* window) { return exitQuestion(window, ExitView::Question::Close); }},
    {"exitCancel", places::exitCancel, "ExitView", "cancelButton",
     [](QWidget* window) { return exitQuestion(window, ExitView::Question::Close); }},
    {"removeOk", places::removeOk, "ExitView", "okButton",
     [](QWidget* window) { return exitQuestion(window, ExitView::Question::CloseAndRemoveDevice); }},
    {"removeCancel", places::removeCancel, "ExitView", "cancelButton",
     [](QWidget* window) { return exitQuestion(window, ExitView::Question::CloseAndRemoveDevice); }},
    {"removeDoNotAskAgain", places::removeDoNotAskAgain, "ExitView", "askOnExitCheckBox",
     [](QWidget* window) { return exitQuestion(window, ExitView::Question::CloseAndRemoveDevice); }},
    {"tracksItem", places::tracksItem, nullptr, "actionManage_KML_Files", nullptr, -1, "menuFile"},
    {"poiItem", places::poiItem, nullptr, "actionFile_manager", nullptr, -1, "menuFile"},
    {"importContactsItem", places::importContactsItem, nullptr, "actionImport_Contacts", nullptr, -1,
     "menuFile"},
    {"settingsItem", places::settingsItem, nullptr, "actionChange_settings", nullptr, -1, "menuFile"},
    {"errorOk", places::errorOk, "ErrorHandlerView", "ok",
     [](QWidget* window) { return errorDialog(window, "CG2032"); }},
    {"errorQuit", places::errorQuit, "ErrorHandlerView", "quit",
     [](QWidget* window) { return errorDialog(window, "CG2008"); }},
    {"errorCancel", places::errorCancel, "ErrorHandlerView", "cancel",
     [](QWidget* window) { return errorDialog(window, "CB1015"); }},
    {"errorRetry", places::errorRetry, "ErrorHandlerView", "retry",
     [](QWidget* window) { return errorDialog(window, "CB1015"); }},
    {"errorRetryBesideOk", places::errorRetryBesideOk, "ErrorHandlerView", "retry",
     [](QWidget* window) { return errorDialog(window, "CB1142"); }},
    {"createNewBackup", places::createNewBackup, "BackupManagerView", "pushButton", firstBackupOffer, 0},
    {"deleteBackup", places::deleteBackup, "BackupManagerView", "deleteButton", backupList, 0},
    {"restoreBackup", places::restoreBackup, "BackupManagerView", "restoreButton", backupList, 0},
    {"updateBackup", places::updateBackup, "BackupManagerView", "updateButton", backupList, 0},
    {"firstTrackDelete", places::firstTrackDelete, "KmlManagerView", "deleteButton", trackList, 0},
    {"firstTrackToPc", places::firstTrackToPc, "KmlManagerView", "copyKMLButton", trackList, 0},
    {"trackListTopLeft", places::trackListTopLeft, "KmlManagerView", "listWidget", trackList},
    {"trackListBottomRight", places::trackListBottomRight, "KmlManagerView", "listWidget", trackList},
    {"firstPoiDelete", places::firstPoiDelete, "CsvMainView", "deleteButton", poiList, 0},
    {"restoreFirstDriveRow", places::restoreFirstDriveRow, "DeviceRestoreSelectPath", nullptr, restoreDrives,
     0},
    {"driveChoiceSecondRow", places::driveChoiceSecondRow, "DriveSelectionView", "checkBox", recognisedDrives,
     1},
    {"firstRegistrationRow", places::firstRegistrationRow, "ListSelectionView", nullptr, registrations, 0},
    {"webAccountRow", places::webAccountRow, "SyncApplicationsList", nullptr,
     [](QWidget* window) { return contactSources(window, false); }, 1},
    {"webAccountEmail", places::webAccountEmail, "SyncApplicationsList", "emailEdit",
     [](QWidget* window) { return contactSources(window, true); }, 1},
    {"webAccountPassword", places::webAccountPassword, "SyncApplicationsList", "lineEdit",
     [](QWidget* window) { return contactSources(window, true); }, 1},
    {"sourceListNext", places::sourceListNext, "SyncApplicationsList", "next",
     [](QWidget* window) { return contactSources(window, true); }},
    {"syncConfirmationNext", places::syncConfirmationNext, "SyncConfirmationView", "next"},
    {"questionOk", places::questionOk, "DeleteBackupView", "okPushButton"},
    {"messageOk", places::messageOk, "GeneralConfirmationView", "returnButton"},
    {"packagePageNext", places::packagePageNext, "ProductGroupSelectionView", "next"},
    {"selectedDownloadNext", places::selectedDownloadNext, "SelectDownloadView", "next"},
    {"updateOfferNext", places::updateOfferNext, "UpdateSoftwareView", "nextButton"},
    {"createBackupNext", places::createBackupNext, "CreateBackupView", "nextButton"},
    {"copyTrackToDevice", places::copyTrackToDevice, "KmlManagerView", "copyToDevice"},
    {"addPoiFile", places::addPoiFile, "CsvMainView", "copyButton"},
    {"resultLeftButton", places::resultLeftButton, "OperationalInformationView", "pushButton"},
    {"driveChoiceNext", places::driveChoiceNext, "DriveSelectionView", "nextButton"},
    {"messagePageNext", places::messagePageNext, "MessageView", "nextButton"},
    {"restoreConfirmationBox", places::restoreConfirmationBox, "ValidationView", "confirmationCheckBox"},
    {"restoreNext", places::restoreNext, "ValidationView", "nextButton"},
};

// Shows the page alone among its siblings, with everything that holds it; what it showed that was hidden,
// for the next row to hide again (a dialog's holder lies over the whole window).
QList<QWidget*> showAlone(QWidget* window, QWidget* page) {
    for (QObject* sibling : page->parentWidget()->children()) {
        if (auto* widget = qobject_cast<QWidget*>(sibling))
            widget->hide();
    }
    QList<QWidget*> shown;
    for (QWidget* widget = page; widget && widget != window; widget = widget->parentWidget()) {
        if (widget->isHidden())
            shown << widget;
        widget->show();
    }
    QApplication::processEvents();
    return shown;
}

// The row of the page's list (the first list that has it).
QWidget* rowOf(QWidget* page, int row) {
    for (auto* list : page->findChildren<QListWidget*>()) {
        if (row < list->count())
            return list->itemWidget(list->item(row));
    }
    return nullptr;
}

// The action of the menu that drops down from its title, at the window's place.
QString menuEntryAt(QWidget* window, QMenuBar* menuBar, const char* menuName, const QPoint& at) {
    auto* menu = menuBar->findChild<QMenu*>(QLatin1String(menuName));
    if (!menu)
        return QStringLiteral("<no menu>");
    menuBar->setActiveAction(menu->menuAction());
    QApplication::processEvents();
    const QAction* entry =
        menu->isVisible() ? menu->actionAt(menu->mapFromGlobal(window->mapToGlobal(at))) : nullptr;
    menu->hide();
    QApplication::processEvents();
    return entry ? entry->objectName() : QStringLiteral("<nothing>");
}

// The names of the widget at the point and of what holds it, up to the window.
QStringList namesAt(QWidget* window, const QPoint& at) {
    QStringList names;
    for (QWidget* widget = window->childAt(at); widget && widget != window; widget = widget->parentWidget())
        names << widget->objectName();
    return names;
}

TEST(WindowPlacesTest, EachPlaceLiesOnTheControlItNames) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    QWidget* window = ShellProbe::mainWindow(*shell.manager);
    window->resize(kWindowSize);
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(window->size(), kWindowSize);
    // The pages the program makes when it needs them.
    const boost::shared_ptr<IView> driveChoice = ViewFactory::instance()->createDriveSelectionView();
    const boost::shared_ptr<IView> errorDialogPage = ViewFactory::instance()->createErrorHandlerView();
    const boost::shared_ptr<IView> contactSourcesPage = ViewFactory::instance()->createSyncApplicationsList();
    const boost::shared_ptr<IView> contactsConfirmation =
        ViewFactory::instance()->createSyncConfirmationView();
    auto* menuBar = window->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);

    QList<QWidget*> shownForRow;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        for (QWidget* widget : shownForRow)
            widget->hide();
        shownForRow.clear();
        if (place.menu) {
            EXPECT_EQ(menuEntryAt(window, menuBar, place.menu, place.at).toStdString(), place.control);
            continue;
        }
        if (place.page) {
            QWidget* page = place.withState ? place.withState(window) : pageOf(window, place.page);
            ASSERT_NE(page, nullptr) << place.page;
            shownForRow = showAlone(window, page);
            QWidget* at = window->childAt(place.at);
            EXPECT_TRUE(at && page->isAncestorOf(at)) << place.page << " is not at the place";
            if (place.row >= 0) {
                QWidget* row = rowOf(page, place.row);
                ASSERT_NE(row, nullptr) << "no row " << place.row;
                EXPECT_TRUE(at && (at == row || row->isAncestorOf(at)))
                    << "row " << place.row << " is not at the place";
                if (!place.control)
                    continue;
            }
        }
        if (window->childAt(place.at) == menuBar) {
            const QAction* title = menuBar->actionAt(menuBar->mapFrom(window, place.at));
            EXPECT_EQ(title && title->menu() ? title->menu()->objectName().toStdString() : std::string(),
                      place.control);
            continue;
        }
        const QStringList names = namesAt(window, place.at);
        EXPECT_TRUE(names.contains(QLatin1String(place.control)))
            << place.control << " is not at the place: " << names.join(QStringLiteral(" < ")).toStdString();
    }
}

} // namespace
} // namespace ZorivanLorix
