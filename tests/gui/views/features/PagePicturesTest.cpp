// The pictures of single pages for the person who reviews the look (build/screenshots/<name>.png), each
// taken only once its page is visible and has logged itself as shown: a page that stays hidden or
// leaves the page log fails here instead of saving an empty picture.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>

#include "gui/core/FeatureFlags.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/device/RegisterNewDeviceView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/ValidationView.h"
#include "tests/support/gui/DeviceRecordFactory.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Builds pages from the rows of kPictures, puts them on screen one after another and saves a
// picture of each. A row's make function hands back the widget to photograph and, through the
// reference, the page to check; the two are the same object unless the page sits in a work area.
// The test's loop shows the widget, modally where the row asks for it, and looks for the page's
// class name in a log recorded for that row alone.
boost::shared_ptr<RegisterNewDeviceModel> namingModel(const QString& name, bool renaming) {
    boost::shared_ptr<RegisterNewDeviceModel> model(new RegisterNewDeviceModel);
    model->infoLine1 = QStringLiteral("ZORIVAN Cruiser 5 (E:)");
    model->infoLine2 = renaming ? name : QStringLiteral("ZORIVAN Cruiser 5");
    model->infoLine3 = QStringLiteral("Version: 7.6.0");
    model->initialName = name;
    model->showHint = !renaming;
    // Only a rename replaces the title and description; for a new device the values the model was
    // built with stand.
    if (renaming) {
        model->title = QStringLiteral("Change your device name");
        model->description =
            QStringLiteral("You can change the existing name of the connected ZORIVAN device. At the "
                           "moment the following name is used:");
    }
    return model;
}

// A page of the work area (its size in the main window), filled as one picture shows it.
std::unique_ptr<QWidget> inWorkArea(const std::function<QWidget*(QWidget*)>& make) {
    std::unique_ptr<QWidget> area(new QWidget);
    area->resize(724, 587);
    // The returned pointer is not kept: make must build the page with the area as its parent, so
    // that the area shows it and deletes it.
    make(area.get());
    return area;
}

// One row of the table. The name labels a failure and names the saved picture; page must be the
// full class name, since the log entry is compared whole. modal comes last so that ordinary rows
// can leave it out.
struct Picture {
    const char* name;
    // The class the page logs itself as.
    const char* page;
    // Makes the page and what the picture shows (the page, or the work area holding it); shows neither.
    std::function<std::unique_ptr<QWidget>(QWidget*& page)> make;
    // A dialog of its own, shown modally.
    bool modal = false;
};

// Sets page to the view and returns the area around it. The visibility check needs the view,
// because the area is visible once shown even when the page in it stays hidden.
std::unique_ptr<QWidget> confirmation(QWidget*& page,
                                      const std::function<void(GeneralConfirmationView&)>& fill) {
    return inWorkArea([&](QWidget* area) {
        auto* view = new GeneralConfirmationView(area);
        // The test later calls show() on the area alone, so a page closed here is in the picture
        // only if the message call in fill opens it again.
        view->closeView();
        fill(*view);
        page = view;
        return view;
    });
}

const Picture kPictures[] = {
    {"restore_registration_selection", "ZorivanLorix::ListSelectionView",
     [](QWidget*& page) {
         // Static because the view gets pointers to these entries and is shown after this function
         // has returned; a local list would leave them dangling.
         static QVector<RegistrationListEntry> entries;
         entries = {{QStringLiteral("My car"), QStringLiteral("QX7 Truck"), QStringLiteral("EU 20"), true},
                    {QStringLiteral("Bike"), QStringLiteral("QX6"), QStringLiteral("AU"), false},
                    {QStringLiteral("Van"), QStringLiteral("QX7"), QString(), true}};
         auto view = std::make_unique<ListSelectionView>();
         QList<RegistrationListEntry*> rows;
         for (RegistrationListEntry& entry : entries)
             rows << &entry;
         view->setRegistrations(rows);
         view->setAdviceTitle(QStringLiteral("The following problems may occur"));
         // Read before the move, which leaves view null.
         page = view.get();
         return std::unique_ptr<QWidget>(std::move(view));
     }},
    {"restore_validation", "ZorivanLorix::ValidationView",
     [](QWidget*& page) {
         auto view = std::make_unique<ValidationView>();
         view->setDevice(QStringLiteral("ZORIVAN P5"));
         view->setName(QStringLiteral("My car"));
         view->setDrive(QStringLiteral("E:"));
         page = view.get();
         return std::unique_ptr<QWidget>(std::move(view));
     }},
    {"restore_drive_selection", "ZorivanLorix::DeviceRestoreSelectPath",
     [](QWidget*& page) {
         auto view = std::make_unique<DeviceRestoreSelectPath>();
         view->setDrives({deviceRecord(QStringLiteral("E:"), QStringLiteral("ZORIVAN"), QStringLiteral("P5")),
                          deviceRecord(QStringLiteral("G:"))});
         page = view.get();
         return std::unique_ptr<QWidget>(std::move(view));
     }},
    {"register-new-device", "ZorivanLorix::RegisterNewDeviceView",
     [](QWidget*& page) {
         auto view = std::make_unique<RegisterNewDeviceView>();
         view->setModel(namingModel(QStringLiteral("Cruiser 5"), false));
         page = view.get();
         return std::unique_ptr<QWidget>(std::move(view));
     },
     true},
    {"rename-device", "ZorivanLorix::RegisterNewDeviceView",
     [](QWidget*& page) {
         auto view = std::make_unique<RegisterNewDeviceView>();
         // With renaming true this name goes into both infoLine2 and initialName, so one picture
         // shows how each of them treats an apostrophe and markup.
         view->setModel(namingModel(QStringLiteral("Anna's <b>car</b>"), true));
         page = view.get();
         return std::unique_ptr<QWidget>(std::move(view));
     },
     true},
    {"confirmation-information", "ZorivanLorix::GeneralConfirmationView",
     [](QWidget*& page) {
         return confirmation(page, [](GeneralConfirmationView& view) {
             view.setReturnButtonText(QStringLiteral("OK"));
             view.showInformationMessage(QStringLiteral(
                 "Your software on your ZORIVAN device is up to date. An update is not necessary. "
                 "\nInstalled version: 7.6.0"));
         });
     }},
    {"confirmation-error", "ZorivanLorix::GeneralConfirmationView",
     [](QWidget*& page) {
         return confirmation(page, [](GeneralConfirmationView& view) {
             view.showRetryButton();
             view.setReturnButtonText(QStringLiteral("Cancel"));
             view.showErrorMessage(
                 QStringLiteral("The ZORIVAN device is no longer connected. Connect it again and "
                                "click Retry. See <a href=\"https://example.org/help\">help</a>."));
         });
     }},
    {"confirmation-success", "ZorivanLorix::GeneralConfirmationView",
     [](QWidget*& page) {
         return confirmation(page, [](GeneralConfirmationView& view) {
             view.showNextButton(QStringLiteral("Next"));
             view.showSuccessMessage(QStringLiteral("Your software is up to date."));
         });
     }},
};

TEST(PagePicturesTest, EachPictureIsTakenOfItsShownAndLoggedPage) {
    const EnglishLook look;
    // The drive page asks the server for its types' names and storages.
    QueryManagerDouble server;
    FeatureFlags::set(false, false, false, false);
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        // Each row records afresh. Several rows share a class, for example the three
        // confirmations, and with a common log the first one's entry would satisfy the check for
        // the others.
        RecordingLogScope log(true);
        QWidget* page = nullptr;
        std::unique_ptr<QWidget> shot = picture.make(page);
        ASSERT_NE(page, nullptr);
        bool visible = false;
        bool logged = false;
        // Runs while the page is on screen, for a modal row from inside runModal. The answers are
        // stored because a dialog that has closed is no longer visible when the expectations after
        // it are reached.
        const auto take = [&] {
            visible = page->isVisible();
            logged = log.entries().contains(QLatin1String(picture.page) + QStringLiteral(" shown"));
            if (visible && logged)
                EnglishLook::save(*shot, QString::fromLatin1(picture.name));
        };
        if (picture.modal) {
            // A modal row must return the dialog itself: a plain work area would fail this cast
            // and end the test.
            auto* dialog = dynamic_cast<AbstractView*>(shot.get());
            ASSERT_NE(dialog, nullptr);
            runModal(*dialog, take);
        } else {
            shot->show();
            take();
        }
        EXPECT_TRUE(visible);
        EXPECT_TRUE(logged) << log.entries().join(QLatin1Char('\n')).toStdString();
    }
    FeatureFlags::release();
}

} // namespace
} // namespace ZorivanLorix
