// The places the journeys click (tests/support/gui/WindowPlaces.h) on the program's own main window at
// its fixed size: each lies on the control it names, with the control's page shown alone in its part of
// the window. A page whose control moved fails here by name, where a journey would only click beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "gui/controllers/ViewFactory.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/WindowPlaces.h"

namespace ZorivanLorix {
namespace {

// The main window's designed size, at which the journeys' X server shows it.
const QSize kWindowSize(1020, 720);

struct Place {
    const char* name;
    QPoint at;
    // The page the control belongs to (its class without the namespace), shown alone among its siblings;
    // none for a control of the window's frame.
    const char* page;
    // The control's object name; for a title of the menu bar, its menu's.
    const char* control;
};

const Place kPlaces[] = {
    {"fileMenu", places::fileMenu, nullptr, "menuFile"},
    {"deviceMenu", places::deviceMenu, nullptr, "menuMy_ZORIVAN_device"},
    {"updateMenu", places::updateMenu, nullptr, "m_updateButton"},
    {"downloadMenu", places::downloadMenu, nullptr, "m_downloadButton"},
    {"backupMenu", places::backupMenu, nullptr, "m_backupButton"},
    {"mySystemMenu", places::mySystemMenu, nullptr, "m_systemButton"},
    {"accountButton", places::accountButton, "InformationView", "accountButton"},
    {"exitOk", places::exitOk, "ExitView", "okButton"},
    {"exitCancel", places::exitCancel, "ExitView", "cancelButton"},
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

// The first widget of the window of that class (without the namespace).
QWidget* pageOf(QWidget* window, const char* page) {
    const QByteArray name = QByteArray("ZorivanLorix::") + page;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (name == widget->metaObject()->className())
            return widget;
    }
    return nullptr;
}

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
    QWidget* window = shell.manager->mainWindow();
    window->resize(kWindowSize);
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(window->size(), kWindowSize);
    // The pages the program makes when it needs them.
    ViewFactory::instance()->createDriveSelectionView();
    auto* menuBar = window->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);

    QList<QWidget*> shownForRow;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        for (QWidget* widget : shownForRow)
            widget->hide();
        shownForRow.clear();
        if (place.page) {
            QWidget* page = pageOf(window, place.page);
            ASSERT_NE(page, nullptr) << place.page;
            shownForRow = showAlone(window, page);
            QWidget* at = window->childAt(place.at);
            EXPECT_TRUE(at && page->isAncestorOf(at)) << place.page << " is not at the place";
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
