// What the user reads on every page and dialog, in English as the program loads it: each is opened
// through the call that fills it (with sample values), and no shown text may hold a raw translation key
// ("1234||…") or a placeholder left unreplaced ("[Size]").
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <functional>
#include <memory>

#include "gui/backend/ProgressDisplay.h"
#include "gui/contacts/SyncApplicationsList.h"
#include "gui/contacts/SyncConfirmationView.h"
#include "gui/contacts/models/ImportersFactory.h"
#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/controllers/device/DeviceManager.h"
#include "gui/controllers/device/PendingActionCheck.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/controllers/device/RegisterNewDevicePage.h"
#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/controllers/download/DownloadListRules.h"
#include "gui/controllers/download/InstallationResultPage.h"
#include "gui/controllers/errors/ErrorHandlerController.h"
#include "gui/controllers/kml/KmlOperationsController.h"
#include "gui/controllers/kml/KmlPage.h"
#include "gui/controllers/mysystem/MySystemController.h"
#include "gui/core/ActionXml.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/IDeviceManager.h"
#include "gui/errors/ErrorCode.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ErrorModel.h"
#include "gui/shell/MenuTable.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/csv/CsvFileEntry.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/device/DeviceSelectionModel.h"
#include "gui/views/features/device/DriveSelectionModel.h"
#include "gui/views/features/device/RegisterNewDeviceModel.h"
#include "gui/views/features/download/ContentNotFitInfoView.h"
#include "gui/views/features/download/DownloadComponentView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "gui/views/features/login/LoginModel.h"
#include "gui/views/features/login/LoginView.h"
#include "gui/views/features/mysystem/MySystemView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/restore/RegistrationListEntry.h"
#include "gui/views/features/restore/ValidationView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShownTexts.h"

namespace ZorivanLorix {
namespace {

// A connected device as the back end reports it (8 GB, 3 GB free).
GETINFORESPONSEFORDRIVE_T sampleDevice() {
    // Sizes are decimal strings of bytes: 8589934592 is 8 × 1024³ and 3221225472 is 3 × 1024³,
    // which leaves 5 GB used. The "my system" row below gives the same three figures as finished
    // texts, so change them together.
    GETINFORESPONSEFORDRIVE_T device;
    device.name = QStringLiteral("Trail 5");
    device.driveLetter = QStringLiteral("/media/trail");
    device.totalSpace = QStringLiteral("8589934592");
    device.freeSpace = QStringLiteral("3221225472");
    device.kml = QStringLiteral("yes");
    return device;
}

// A map of the download lists with an optional package; the server's texts carry its line marks.
ContentItem sampleItem() {
    ContentItem item;
    item.id = QStringLiteral("42");
    item.name = QStringLiteral("Europe Map");
    // The check counts "[BR]" as unfinished, so this text passes only if the page showing it has
    // turned the mark into a real line break first. The release notes and the package descriptions
    // carry the mark for the same reason.
    item.description = QStringLiteral("All roads of Europe.[BR]Updated every quarter.");
    item.displayVersion = QStringLiteral("2026.3");
    item.purchased = QStringLiteral("true");
    item.purchaseDate = QStringLiteral("2026-01-05T10:00:00");
    item.subscriptionEndDate = QStringLiteral("2027-01-05T10:00:00");
    item.releaseNotes = QStringLiteral("New roads.[BR]New places.");
    // One required and one optional package: Roads gets "true" and Places an empty string, so a
    // page that treats the two differently shows both forms.
    for (const char* name : {"Roads", "Places"}) {
        // Each package is 52428800 bytes to download (50 × 1024²) and twice that unpacked, so the
        // two together come to 100 MB and 200 MB.
        DownloadPackage_T package;
        package.id = QLatin1String(name);
        package.name = QLatin1String(name);
        package.description = QStringLiteral("The package's own part.[BR]Second line.");
        package.required = QLatin1String(name) == QLatin1String("Roads") ? QStringLiteral("true") : QString();
        package.fileSize = QStringLiteral("52428800");
        package.fileSizeUncompressed = QStringLiteral("104857600");
        item.downloadPackages.append(package);
    }
    return item;
}

// The unfinished texts one per line, for a readable failure.
std::string listed(const QStringList& found) {
    // An empty list joins to an empty string, so the tests compare with "" and a failure prints
    // the offending texts themselves instead of a container dump.
    return found.join(QLatin1Char('\n')).toStdString();
}

// What a row needs to open its page. It holds references and a plain pointer and owns nothing, so
// the shell it was built from has to outlive it.
struct Shell {
    UserInteractionManager& manager;
    const ShellViews& views;
    QWidget* workArea;
};

// The recorded-tracks feature of the shell, with its own views.
KmlPage& tracksPage(Shell& s) {
    // The menu's KmlFiles entry has to be a KmlPage, since the result of the cast is dereferenced
    // at once.
    return *dynamic_cast<KmlPage*>(ShellProbe::menuTable(s.manager).page(MenuChoice::KmlFiles));
}

// A page of the main window: what opens and fills it, and what has to live while it is read (a
// controller, say).
struct PageRow {
    const char* name;
    // Returns the owner of whatever the row created. An empty pointer means the row used views the
    // shell already has, so there is nothing to release after the read.
    std::function<std::shared_ptr<void>(Shell&)> open;
};

// Hides the type of a row's object so that one signature fits pages, controllers and local structs
// alike. The deleter casts back to T, so T's own destructor runs. A widget that has the work area
// as parent may be deleted this way too: Qt takes it off its parent's child list, and it is not
// deleted a second time with the parent.
template <class T> std::shared_ptr<void> keep(T* object) {
    return std::shared_ptr<void>(object, [](void* o) { delete static_cast<T*>(o); });
}

// The rows run in this order on one window, and what a row sets stays set for those after it. Some
// rely on that: "installation estimate" shows the progress page as "progress" filled it. Moving or
// removing a row can therefore change what a later one reads.
const PageRow kPages[] = {
    {"window at start", [](Shell&) { return std::shared_ptr<void>(); }},
    {"welcome",
     [](Shell& s) {
         s.manager.pages()->returnToWelcomePage();
         return std::shared_ptr<void>();
     }},
    {"device panel",
     [](Shell& s) {
         // The refresh takes no argument, so the device has to be the current one before it is
         // called.
         IDeviceManager::registered()->setCurrentDevice(sampleDevice());
         s.manager.RefreshDeviceInformation();
         return std::shared_ptr<void>();
     }},
    {"settings",
     [](Shell& s) {
         // Emitting the window's own signal takes the route the shell has connected to it, so the
         // row covers that connection as well as the page. The about, feedback and exit rows work
         // the same way.
         Q_EMIT ShellProbe::mainWindow(s.manager)->changeSettings();
         return std::shared_ptr<void>();
     }},
    {"about",
     [](Shell& s) {
         Q_EMIT ShellProbe::mainWindow(s.manager)->showAboutView();
         return std::shared_ptr<void>();
     }},
    {"feedback",
     [](Shell& s) {
         Q_EMIT ShellProbe::mainWindow(s.manager)->giveFeedback();
         return std::shared_ptr<void>();
     }},
    {"exit question",
     [](Shell& s) {
         Q_EMIT ShellProbe::mainWindow(s.manager)->exit();
         return std::shared_ptr<void>();
     }},
    {"device already registered",
     [](Shell& s) {
         if (auto* registration = dynamic_cast<RegisterNewDevicePage*>(
                 ShellProbe::menuTable(s.manager).page(MenuChoice::RegisterNewDevice)))
             registration->showDeviceAlreadyRegisteredWarning();
         return std::shared_ptr<void>();
     }},
    {"backup type",
     [](Shell& s) {
         s.views.backupTypeSelection->raise();
         s.views.backupTypeSelection->show();
         return std::shared_ptr<void>();
     }},
    {"device restore introduction",
     [](Shell& s) {
         ShellProbe::menuTable(s.manager).openPage(MenuChoice::DeviceRestore);
         return std::shared_ptr<void>();
     }},
    {"general information",
     [](Shell& s) {
         // The text goes in through the page switcher but is shown on the shell's general
         // information view, so the row needs both calls.
         s.manager.pages()->setInfoText(QStringLiteral("Sample information"));
         s.views.generalInfo->show();
         return std::shared_ptr<void>();
     }},
    {"wait",
     [](Shell& s) {
         s.views.waitView->setAdditionalInfo(QStringLiteral("Reading the device"));
         s.views.waitView->show();
         return std::shared_ptr<void>();
     }},
    {"progress",
     [](Shell& s) {
         // The amount is 5242880 of 10485760 bytes, that is 5 of 10 MB. It and the time go through
         // the program's own text helpers, so their placeholders are tested with the page, whereas
         // title, step and further information are plain samples.
         ProgressView& page = *s.views.progress;
         page.setTitle(QStringLiteral("Europe Map"));
         page.showStep(1, QStringLiteral("Downloading"));
         page.showAmount(amountText(QStringLiteral("5242880 / 10485760")));
         page.showTimeRemaining(downloadTimeRemainingText(90));
         page.showMoreInfo(QStringLiteral("Roads"));
         page.raiseAndShowView();
         return std::shared_ptr<void>();
     }},
    {"installation estimate",
     [](Shell& s) {
         // Sets the time text alone. Title, step and amount are still those of the row above, and
         // what is new here is the wording of the estimate.
         s.views.progress->showTimeRemaining(estimateTimeRemainingText(30));
         s.views.progress->raiseAndShowView();
         return std::shared_ptr<void>();
     }},
    {"download lists",
     [](Shell& s) {
         DownloadContentView& page = *s.views.downloadContent;
         const ContentItem item = sampleItem();
         // Creating the item with the list as its parent also inserts it. The row widget is
         // attached further down with setItemWidget, after which the list owns it, so this row has
         // nothing to keep.
         auto* listItem = new QListWidgetItem(page.purchasedList());
         auto* row = new DownloadComponentView(s.workArea);
         row->setContentItem(item);
         row->setTitle(item.name);
         row->setDescription(shortDescription(item, DownloadListKind::Purchased));
         // The context and the source text have to match the translation file exactly. When no
         // entry is found, translate() returns the source text itself, so "1217||" would reach the
         // page and the check would report it. The helper gets a pattern for MB and one for KB and
         // returns the finished text.
         row->setSize(listSizeText(
             item, QCoreApplication::translate("ZorivanLorix::DownloadContentController", "1217||[Size] MB"),
             QCoreApplication::translate("ZorivanLorix::DownloadContentController", "1218||[Size] KB")));
         row->setMoreInfoText(moreInfoText(item));
         row->setValidUntil(item.subscriptionEndDate);
         page.purchasedList()->setItemWidget(listItem, row);
         page.setPurchasedText(QStringLiteral("Your maps"));
         page.setFreeDownloadsText(QStringLiteral("Free maps"));
         // The sample row sits in the purchased list, and hidden texts are not read, so that tab
         // has to be in front or the row would go unchecked.
         page.showPurchasedTab();
         page.show();
         return std::shared_ptr<void>();
     }},
    {"product groups",
     [](Shell& s) {
         // The memory text arrives with its placeholder still in it, and the caller has to fill it
         // before handing it to the page. The QString built around it gives replace() a copy to
         // change in place.
         s.views.productGroupSelection->showContentItem(sampleItem(), groupShortDescription(sampleItem()));
         s.views.productGroupSelection->setMemoryText(
             QString(memoryAvailableText()).replace(QStringLiteral("[FreeMemory]"), QStringLiteral("1024")));
         s.views.productGroupSelection->show();
         return std::shared_ptr<void>();
     }},
    {"chosen download",
     [](Shell& s) {
         SelectDownloadView& page = *s.views.selectDownload;
         page.setTitle(QStringLiteral("Europe Map"));
         page.setSubtitle(QStringLiteral("Roads, Places"));
         page.setVersion(QStringLiteral("2026.3"));
         page.setSize(QStringLiteral("100 MB"));
         page.setMoreInfoText(QStringLiteral("New roads."));
         page.setLicenseText(QStringLiteral("The licence."));
         // This message comes from the program's own text function, unlike the sample strings
         // above it, so here its translation is under test.
         page.showIntegrityCheckMessage(integrityTestActivatedText());
         page.show();
         return std::shared_ptr<void>();
     }},
    {"content does not fit",
     [](Shell& s) {
         s.views.contentNotFit->show();
         return std::shared_ptr<void>();
     }},
    {"installation result",
     [](Shell& s) {
         // The page is made for this row and not taken from the shell's views, so it is returned
         // through keep() and is deleted once the window has been read.
         auto* result = new InstallationResultPage(ShellProbe::workArea(s.manager), s.workArea);
         result->show(InstallationResultPage::Outcome::Installed, sampleItem(), false, true);
         return keep(result);
     }},
    {"installation result, check failed",
     [](Shell& s) {
         auto* result = new InstallationResultPage(ShellProbe::workArea(s.manager), s.workArea);
         result->show(InstallationResultPage::Outcome::CheckFailed, sampleItem(), false, true);
         return keep(result);
     }},
    {"installation result, check aborted",
     [](Shell& s) {
         auto* result = new InstallationResultPage(ShellProbe::workArea(s.manager), s.workArea);
         // The two flags are the reverse of those in the two rows above, so across the three
         // outcomes each flag is seen both true and false.
         result->show(InstallationResultPage::Outcome::CheckAborted, sampleItem(), true, false);
         return keep(result);
     }},
    {"backups with the delete question",
     [](Shell& s) {
         BackupManagerView& page = *s.views.backupManager;
         // Clearing first makes the list hold just the two entries added here: a finished backup
         // and the one still to be created, which are added through different calls.
         page.clearList();
         page.addBackupEntry(QStringLiteral("Holiday"), QStringLiteral("2026-05-01"), true, true);
         page.addCreateBackupEntry(QStringLiteral("Backup 2"));
         page.show();
         // Uses the name of the entry added above, and is called after the page is shown so that
         // list and question are read together.
         page.deleteBackup(QStringLiteral("Holiday"));
         return std::shared_ptr<void>();
     }},
    {"backup restore question",
     [](Shell& s) {
         // Holiday is the backup the row before added; this row and the next open their questions
         // over that same list.
         s.views.backupManager->show();
         s.views.backupManager->restoreBackup(QStringLiteral("Holiday"));
         return std::shared_ptr<void>();
     }},
    {"backup update question",
     [](Shell& s) {
         s.views.backupManager->show();
         s.views.backupManager->updateBackup(QStringLiteral("Holiday"));
         return std::shared_ptr<void>();
     }},
    {"create backup",
     [](Shell& s) {
         s.views.createBackupView->setName(QStringLiteral("Backup 2"));
         s.views.createBackupView->show();
         return std::shared_ptr<void>();
     }},
    {"tracks with the delete question",
     [](Shell& s) {
         KmlManagerView& page = *tracksPage(s).view();
         // The list may already hold tracks from the shell's start, so it is emptied before the
         // sample goes in.
         page.clearList();
         page.addKmlEntry(QStringLiteral("Alps"), QStringLiteral("2026-05-01"), QStringLiteral("Export"));
         page.show();
         page.deleteKmlClicked_slot(QStringLiteral("Alps"));
         return std::shared_ptr<void>();
     }},
    {"track export: the folder choice and the overwrite question",
     [](Shell& s) {
         // Bundles what has to stay alive while the question is on screen. Members are destroyed
         // in reverse order: the controller goes first, then the chooser it asked, and last the
         // temporary folder, which removes its directory and the file in it.
         struct Export {
             QTemporaryDir folder;
             RegisteredFileChooser chooser;
             KmlOperationsController controller;
             explicit Export(IWorkArea& work) : controller(work) {}
         };
         auto* run = new Export(ShellProbe::workArea(s.manager));
         // The page's own views, which the work area's reset hides again.
         KmlPage& tracks = tracksPage(s);
         // Opening for writing creates Alps.kml in the target folder. That existing file is what
         // leads the export to the overwrite question; with an empty folder there would be nothing
         // to overwrite.
         QFile existing(run->folder.filePath(QStringLiteral("Alps.kml")));
         EXPECT_TRUE(existing.open(QIODevice::WriteOnly));
         // The answer has to be in place before SelectExportPath, which asks the chooser for a
         // folder. The double then returns this path and no real dialog opens to block the test.
         run->chooser->answers = {run->folder.path()};
         run->controller.init(tracks.view(), s.views.confirmation, tracks.overwriteQuestion());
         run->controller.SelectExportPath(QStringLiteral("Alps.kml"));
         // The folder dialog's title.
         EXPECT_EQ(run->chooser->captions.size(), 1);
         // The title belongs to a dialog outside the window, so the read of the window can't cover
         // it; it is taken from what the double recorded. value(0) gives an empty string if
         // nothing was recorded, so the failed count above is reported without a crash.
         EXPECT_EQ(unfinishedPiece(run->chooser->captions.value(0)), QString());
         // Reading the window would also pass if no question had come up, so its presence is
         // checked here. isVisible() is true only when all parents are shown as well, which is why
         // SetUp shows the window.
         EXPECT_TRUE(tracks.overwriteQuestion()->questionWidget()->isVisible());
         return keep(run);
     }},
    {"points of interest with the delete question",
     [](Shell& s) {
         auto* controller = new CsvController(s.workArea);
         // init() comes before the first use of mainView(). The file is then named in two ways:
         // the delete question takes the base name, "Campsites", while the icon row below passes
         // the name with its extension, "Campsites.csv".
         controller->init();
         CsvFileEntry entry;
         entry.baseName = QStringLiteral("Campsites");
         entry.folder = QStringLiteral("/poi/");
         entry.creationDate = QStringLiteral("2026-05-01");
         entry.poiCount = QStringLiteral("12");
         entry.extension = QStringLiteral(".csv");
         controller->mainView()->addFileEntry(entry);
         controller->mainView()->show();
         controller->AskIfDeleteFile(QStringLiteral("Campsites"));
         return keep(controller);
     }},
    {"point icon choice",
     [](Shell& s) {
         auto* controller = new CsvController(s.workArea);
         controller->init();
         controller->ShowIconChangeView(QStringLiteral("Campsites.csv"));
         return keep(controller);
     }},
    {"my system with the delete question",
     [](Shell& s) {
         // The controller is made for this row, but its two question views are the shell's and are
         // only lent to it. Deleting the controller afterwards follows the same pattern as the
         // other rows that use keep().
         auto* controller = new MySystemController(s.workArea, s.views.mySystemFirstQuestion,
                                                   s.views.mySystemSecondQuestion);
         controller->init();
         MySystemView& page = *controller->view();
         page.setDeviceName(QStringLiteral("Trail 5"));
         page.setVersion(QStringLiteral("7.6.0"));
         page.setMemorySpace(QStringLiteral("8 GB"));
         page.setFreeSpace(QStringLiteral("3 GB"));
         page.setUsedSpace(QStringLiteral("5 GB"));
         // Unlike the memory figures above, which are finished texts, the map's size is passed as
         // a plain number: 104857600 is 100 × 1024². Turning it into readable text is left to the
         // page.
         page.addMapEntry(QStringLiteral("Europe Map"), QStringLiteral("104857600"), true);
         page.addServiceEntry(QStringLiteral("Traffic"), QStringLiteral("Valid"), false);
         page.show();
         page.deleteComponent_slot(QStringLiteral("Europe Map"));
         return keep(controller);
     }},
    {"device software offer",
     [](Shell& s) {
         // Fills version, size and notes, the notes with a line mark, so the page has to format
         // each of them. The program's offer in the next row sets just the version, which covers
         // the case where size and notes are left at their defaults.
         SoftwareFileInfo offer;
         offer.clientVersion = QStringLiteral("7.7.0");
         offer.fileSize = QStringLiteral("104857600");
         offer.installNotes = QStringLiteral("Better routes.[BR]Faster start.");
         s.views.deviceUpdateOffer->setNewVersion(offer);
         s.views.deviceUpdateOffer->show();
         return std::shared_ptr<void>();
     }},
    {"program update offer",
     [](Shell& s) {
         SoftwareFileInfo offer;
         offer.clientVersion = QStringLiteral("2.1.0");
         s.views.programUpdateOffer->setNewVersion(offer);
         s.views.programUpdateOffer->show();
         return std::shared_ptr<void>();
     }},
    {"language list",
     [](Shell& s) {
         s.views.languageSelection->addLanguageEntry(QString(), QStringLiteral("English"));
         s.views.languageSelection->show();
         return std::shared_ptr<void>();
     }},
    {"data transmission",
     [](Shell& s) {
         // Nothing is filled in here, nor for the beta terms below: what is read are the texts
         // these views bring with them.
         s.views.dataTransmissionConfirmation->show();
         return std::shared_ptr<void>();
     }},
    {"beta terms",
     [](Shell& s) {
         s.views.beta->show();
         return std::shared_ptr<void>();
     }},
    {"device restore drive",
     [](Shell& s) {
         auto* page = new DeviceRestoreSelectPath(s.workArea);
         // The page takes a list of shared pointers, so the sample is copied into one of its own.
         page->setDrives({boost::make_shared<GETINFORESPONSEFORDRIVE_T>(sampleDevice())});
         page->show();
         return keep(page);
     }},
    {"device restore registration",
     [](Shell& s) {
         auto* page = new ListSelectionView(s.workArea);
         RegistrationListEntry entry{QStringLiteral("My car"), QStringLiteral("Trail 5"),
                                     QStringLiteral("Europe Map"), true};
         page->setRegistrations({&entry});
         page->show();
         return keep(page);
     }},
    {"device restore validation",
     [](Shell& s) {
         auto* page = new ValidationView(s.workArea);
         page->setDevice(QStringLiteral("Trail 5"));
         page->setName(QStringLiteral("My car"));
         page->setDrive(QStringLiteral("/media/trail"));
         page->show();
         return keep(page);
     }},
    {"exit question with a device",
     [](Shell& s) {
         // Found by object name, which has to stay the same as the one the window gives this view;
         // a renamed view would not be found.
         ShellProbe::mainWindow(s.manager)->findChild<QWidget*>(QStringLiteral("exitViewRemoveDevice"))->show();
         return std::shared_ptr<void>();
     }},
    {"message pages",
     [](Shell& s) {
         // Three separate views, one for each kind of message, so error, success and information
         // are covered in one read.
         s.views.confirmation->showErrorMessage(QStringLiteral("Sample error"));
         s.views.secondConfirmation->showSuccessMessage(QStringLiteral("Sample success"));
         s.views.thirdConfirmation->showInformationMessage(QStringLiteral("Sample information"));
         return std::shared_ptr<void>();
     }},
};

// Runs `open`, which shows a modal view of type View; reads that view once it shows and closes it.
template <class View> QStringList unfinishedWhileShown(const std::function<void()>& open, bool& shown) {
    // `open` doesn't return while the modal view is up, so the read has to happen inside that
    // view's event loop, and a timer is what runs there. View has to be a type the opened dialog
    // really has: otherwise nothing matches, nothing closes the dialog and the test waits on. If
    // `open` returns without showing anything, the result is empty, which looks like success, so
    // callers have to check `shown` too.
    QStringList found;
    shown = false;
    QTimer watch;
    watch.setInterval(5);
    // The lambda refers to locals of this function. That holds because the connection ends with
    // its sender, `watch`, which is itself a local and is gone when the function returns.
    QObject::connect(&watch, &QTimer::timeout, [&]() {
        // Searches all widgets of the application, because a dialog need not be a child of the
        // main window. The list also includes hidden widgets, hence the test for visibility.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* view = dynamic_cast<View*>(widget);
            if (view && view->isVisible()) {
                shown = true;
                // Stopped before reading and closing, so that no further tick reads the same view
                // again while it is going away.
                watch.stop();
                found = unfinishedTexts(*view);
                // Ends the modal loop, so that `open` can return. The search is left straight
                // afterwards because closing may destroy widgets that the list being walked still
                // points to.
                view->abort();
                return;
            }
        }
    });
    // Has to start before `open`, since the next line blocks until the view is closed.
    watch.start();
    open();
    return found;
}

// A modal dialog of the device choice, the sign-in and the contacts import: what opens and fills it;
// false when it never showed.
struct DialogRow {
    const char* name;
    std::function<QStringList(Shell&, bool&)> open;
};

template <class View>
QStringList modelDialog(const boost::shared_ptr<IView>& view, const boost::shared_ptr<Model>& model,
                        bool& shown) {
    // The model is set before the view is shown, so the texts it supplies are there at the first
    // read. The lambda holds its own shared pointer to the view, and View serves just to recognise
    // the dialog among the widgets.
    view->setModel(model);
    return unfinishedWhileShown<View>([view]() { view->showModal(); }, shown);
}

const DialogRow kDialogs[] = {
    {"drive choice",
     [](Shell&, bool& shown) {
         boost::shared_ptr<DriveSelectionModel> model(new DriveSelectionModel);
         // Two drives give the dialog something to choose between; the second differs by its path
         // alone.
         model->devices = {sampleDevice(), sampleDevice()};
         model->devices[1].driveLetter = QStringLiteral("/media/card");
         return modelDialog<AbstractView>(ViewFactory::instance()->createDriveSelectionView(), model, shown);
     }},
    {"registration choice",
     [](Shell&, bool& shown) {
         boost::shared_ptr<DeviceSelectionModel> model(new DeviceSelectionModel);
         RegistrationRecord registration;
         registration.id = QStringLiteral("R1");
         registration.name = QStringLiteral("My car");
         registration.deviceInfo = QStringLiteral("X_EU_20_ABC");
         registration.latestMapSupported = QStringLiteral("true");
         registration.latestMapUntil = QStringLiteral("2027-01-05");
         model->registrations = {registration};
         return modelDialog<AbstractView>(ViewFactory::instance()->createDeviceSelectionView(), model, shown);
     }},
    {"device naming",
     [](Shell&, bool& shown) {
         // ShowView takes no device, so the sample is made the current one first. There is no
         // model to set from outside, which is why this row calls unfinishedWhileShown directly.
         IDeviceManager::registered()->setCurrentDevice(sampleDevice());
         return unfinishedWhileShown<AbstractView>(
             []() { DialogControllerFactory::instance()->createRegisterNewDeviceController()->ShowView(); },
             shown);
     }},
    {"sign-in",
     [](Shell& s, bool& shown) {
         boost::shared_ptr<LoginModel> model(new LoginModel);
         model->email = QStringLiteral("user@example.org");
         return modelDialog<LoginView>(boost::make_shared<LoginView>(s.workArea), model, shown);
     }},
    {"contacts sources",
     [](Shell& s, bool& shown) {
         return modelDialog<SyncApplicationsList>(boost::make_shared<SyncApplicationsList>(s.workArea),
                                                  ImportersFactory().getModel(), shown);
     }},
    {"contacts confirmation",
     [](Shell& s, bool& shown) {
         boost::shared_ptr<SyncDataModel> model = ImportersFactory().getModel();
         model->selectedApplication = 1;
         model->email = QStringLiteral("user@example.org");
         model->userName = QStringLiteral("Ann");
         // The three counts agree, 12 = 10 + 2, and none is zero, so the texts for valid and for
         // invalid contacts both have a number to show.
         model->totalCount = 12;
         model->validCount = 10;
         model->invalidCount = 2;
         return modelDialog<SyncConfirmationView>(boost::make_shared<SyncConfirmationView>(s.workArea), model,
                                                  shown);
     }},
};

// The placeholder names of the catalogue's texts, each with a sample value.
const std::pair<const char*, const char*> kErrorParameters[] = {
    {"FILE", "/media/trail/a.kml"},
    {"CHANGED", "/media/trail/a.kml"},
    {"IN_USE", "/media/trail/a.kml"},
    {"NAME_REFUSED", "/media/trail/a.kml"},
    {"REFUSED_PART", "a.kml"},
    {"REFUSED_CHARACTER", "9"},
    {"UNREMOVABLE", "/media/trail/a.kml"},
    {"UNCHECKED", "/media/trail/a.kml"},
    {"TOO_MANY_FILES", "3001"},
    {"PATH", "/media/trail"},
    {"PATH_SIZE", "12"},
    {"UNIT", "MB"},
    {"DRIVE", "/media/trail"},
    {"DRIVENAMEINT", "/media/trail"},
    {"DRIVENAMEEXT", "/media/card"},
    {"AVAILABLESPACEINT", "10"},
    {"AVAILABLESPACEEXT", "20"},
    {"NEEDEDSPACEINT", "30"},
    {"NEEDEDSPACEEXT", "40"},
    {"MISSINGSPACEINT", "20"},
    {"MISSINGSPACEEXT", "20"},
    {"REGISTRATION_NAME", "My car"},
    {"UPGRADED_REGISTRATION_NAME", "My van"},
    {"backupName", "Holiday"},
    {"packageName", "Europe Map"},
    {"startDate", "2026-05-01"},
};

// The check itself: what counts as unfinished, and only what the user can see is read.
TEST(ShownTextsCheckTest, FindsRawKeysAndPlaceholdersOnlyWhereTheyShow) {
    // An empty piece means the text counts as finished. A key is a run of characters directly
    // followed by two bars, so "a || b" passes. A placeholder may hold spaces or be a mere number,
    // as in "[1]", but empty brackets and ones with an expression inside, such as "[i + 1]", are
    // left alone.
    const struct {
        const char* text;
        const char* piece;
    } texts[] = {
        {"1313||Welcome", "1313||"},
        {"LorixErr_CB1001_D||The folder", "LorixErr_CB1001_D||"},
        {"Size: [Size] MB", "[Size]"},
        {"Number of new contacts imported: [NEW CONTACTS NUMBER]", "[NEW CONTACTS NUMBER]"},
        {"Roads[BR]Places", "[BR]"},
        {"Step [1] of 5", "[1]"},
        {"Welcome", ""},
        {"a || b", ""},
        {"list[i + 1] and []", ""},
    };
    for (const auto& row : texts)
        EXPECT_EQ(unfinishedPiece(QLatin1String(row.text)), QLatin1String(row.piece)) << row.text;

    // This page is never shown, yet its button and combo box are expected in the result. What
    // leaves a widget out is being hidden itself, as the label is, not the page being off screen.
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    auto* hidden = new QLabel(QStringLiteral("1111||Device name"), &page);
    hidden->hide();
    auto* button = new QPushButton(QStringLiteral("Delete [FileName]"), &page);
    button->setObjectName(QStringLiteral("delete"));
    auto* choice = new QComboBox(&page);
    choice->setObjectName(QStringLiteral("choice"));
    // The second choice is not the selected one but is still expected in the result, because the
    // user sees it on opening the list. It holds both a key and a placeholder, and the key, which
    // comes first, is the one reported.
    choice->addItems({QStringLiteral("English"), QStringLiteral("1404||[Size] GB")});
    EXPECT_EQ(unfinishedTexts(page),
              (QStringList{QStringLiteral("page/delete: [FileName] in \"Delete [FileName]\""),
                           QStringLiteral("page/choice: 1404|| in \"1404||[Size] GB\"")}));
}

// Starts a complete shell for the tests below. GoogleTest builds a new fixture object for each
// test, so pages filled or devices set in one test's shell are not carried over through it to the
// next.
class ShownTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a manager that didn't start.
        ASSERT_TRUE(shell.start());
        window = ShellProbe::mainWindow(*shell.manager);
        window->show();
    }

    ShellFixture shell;
    // Points into the shell and is not deleted here.
    QWidget* window = nullptr;
};

TEST_F(ShownTextsTest, NoPageOfTheWindowShowsARawKeyOrAPlaceholder) {
    // The product groups' page has the back end check the sizes, which fails here with no device: its
    // error is answered at once, not left on a modal dialog no one closes.
    ErrorDialogDouble errors;
    Shell s{*shell.manager, ShellProbe::views(*shell.manager), ShellProbe::views(*shell.manager).workArea};
    for (const PageRow& row : kPages) {
        // Puts the row's name on failures raised inside the row as well, such as the checks in the
        // track export.
        SCOPED_TRACE(row.name);
        // Clears away the page of the row before, so a leftover text there is reported once and
        // under its own name.
        s.manager.hideAllPages();
        // Held to the end of the loop body, so the row's page or controller is still there when
        // the window is read, and gone before the next row begins.
        const std::shared_ptr<void> alive = row.open(s);
        // Lets queued signals and layout work finish, so that texts set by them are in place
        // before the read.
        QCoreApplication::processEvents();
        // The whole window is read and not just the page opened, so what surrounds it is checked
        // in each state too.
        EXPECT_EQ(listed(unfinishedTexts(*window)), "") << row.name;
    }
}

TEST_F(ShownTextsTest, NoDialogShowsARawKeyOrAPlaceholder) {
    Shell s{*shell.manager, ShellProbe::views(*shell.manager), ShellProbe::views(*shell.manager).workArea};
    for (const DialogRow& row : kDialogs) {
        SCOPED_TRACE(row.name);
        bool shown = false;
        EXPECT_EQ(listed(row.open(s, shown)), "") << row.name;
        // Needed beside the text check: a dialog that didn't open yields no texts and would pass
        // that one.
        EXPECT_TRUE(shown) << row.name;
    }
    // This question is one of the shell's own views and opens through ask() instead of a model, so
    // it stands apart from the table.
    bool shown = false;
    IntegrityCheckPopUp& question = *s.views.integrityCheckPopUp;
    EXPECT_EQ(listed(unfinishedWhileShown<IntegrityCheckPopUp>([&question]() { question.ask(); }, shown)),
              "");
    EXPECT_TRUE(shown) << "integrity check question";
}

TEST_F(ShownTextsTest, NoErrorOfTheCatalogueShowsARawKeyOrAPlaceholder) {
    // One map serves the whole catalogue: each error gets all the sample values and its text takes
    // those it names. A placeholder that remains is therefore a name absent from kErrorParameters,
    // so a new one in the catalogue needs an entry there.
    ErrorParameters parameters;
    for (const auto& parameter : kErrorParameters)
        parameters[QLatin1String(parameter.first)] = QLatin1String(parameter.second);
    ErrorDataReader catalogue;
    for (const QString& code : catalogue.codes()) {
        boost::shared_ptr<ErrorCode> error = makeErrorCode(code);
        error->parameters = parameters;
        // Errors of this kind are left out because the check below expects a dialog for each
        // remaining code.
        if (catalogue.getErrorModel(error)->kind == ErrorKindStatusOnly)
            continue;
        bool shown = false;
        const QStringList found = unfinishedWhileShown<AbstractView>(
            [error]() { DialogControllerFactory::instance()->createErrorHandlerController()->handle(error); },
            shown);
        EXPECT_EQ(listed(found), "") << code.toStdString();
        EXPECT_TRUE(shown) << code.toStdString();
    }
}

// The report of an operation the device never finished, with the values its pending-action document
// carries (as the program's own builders write it, or with the fields each action type records).
TEST_F(ShownTextsTest, NoReportOfAnUnfinishedOperationShowsAPlaceholder) {
    const QString started = QStringLiteral("2026-05-01T10:00:00");
    // Builds a document with the two fields the reports share plus at most one more. A null field
    // adds nothing, which is how RESTORE_DEVICE gets a document with just its type and start date.
    auto document = [&started](const char* type, const char* field, const char* value) {
        ActionRecord record{{QStringLiteral("actionType"), QLatin1String(type)},
                            {QStringLiteral("startDate"), started}};
        if (field)
            record[QLatin1String(field)] = QLatin1String(value);
        return writeActionXml(record);
    };
    // The builder for the software update is called on the concrete class, so the registered
    // manager has to be a DeviceManager; the assertion ends the test before the pointer is used.
    auto* devices = dynamic_cast<DeviceManager*>(IDeviceManager::registered());
    ASSERT_NE(devices, nullptr);
    // Created just to write the uninstall document; its page is not read in this test.
    MySystemController mySystem(ShellProbe::views(*shell.manager).workArea, ShellProbe::views(*shell.manager).mySystemFirstQuestion,
                                ShellProbe::views(*shell.manager).mySystemSecondQuestion);
    mySystem.init();
    // The first four documents are put together by the lambda above, while the last two come from
    // the program's own builders, so a field renamed in those builders shows up here as an
    // unreplaced placeholder.
    const struct {
        const char* action;
        QString document;
    } reports[] = {
        {"INSTALL_PACKAGE", document("INSTALL_PACKAGE", "packageName", "Europe Map")},
        {"UPGRADE_DEVICE", document("UPGRADE_DEVICE", "packageName", "Europe Map")},
        {"RESTORE_BACKUP", document("RESTORE_BACKUP", "backupName", "Holiday")},
        {"RESTORE_DEVICE", document("RESTORE_DEVICE", nullptr, nullptr)},
        {"UPDATE_SOFTWARE", devices->buildSoftwareUpdateAction()},
        {"UNINSTALL_PACKAGE", mySystem.buildUninstallAction(QStringLiteral("Europe Map"))},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.action);
        boost::shared_ptr<ErrorCode> error =
            makeErrorCode(pendingActionErrorCode(QLatin1String(report.action)));
        // The values come from parsing the document and not from the full sample map, so a text
        // can use just what its action recorded. For RESTORE_BACKUP those are actionType,
        // startDate and backupName: a report asking for [packageName] there would keep the
        // placeholder and fail.
        error->parameters = parseActionXml(report.document.toUtf8());
        bool shown = false;
        const QStringList found = unfinishedWhileShown<AbstractView>(
            [error]() { DialogControllerFactory::instance()->createErrorHandlerController()->handle(error); },
            shown);
        EXPECT_EQ(listed(found), "") << report.action;
        EXPECT_TRUE(shown) << report.action;
    }
}

} // namespace
} // namespace ZorivanLorix
