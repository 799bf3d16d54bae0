// The catch functions with the real dialog in a test window: what each choice leads to (the dialog an
// error window that waits for the user until then), aborts, status-only codes, the critical end, and the
// catalogue's keys in the English translation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <functional>

#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/controllers/errors/ExceptionHandler.h"
#include "gui/core/GuiEventListner.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

using namespace ZorivanLorix;

namespace {

// The minimal manager's side of the handling and the work area's, recorded in one list; the dialogs'
// parent is a test window.
class TestWindowManager : public ManagerDouble {
public:
    // openDialog() searches this window's children, so it has to be the work area from which the
    // dialogs get their parent.
    QWidget window;
    WorkAreaDouble work;
    ErrorWindows errorWindows;
    TestWindowManager() {
        window.resize(724, 587);
        // A child widget counts as visible only while its parent window is shown, and openDialog()
        // goes by visibility.
        window.show();
        ViewFactory::setWorkArea(&window);
        ExceptionHandler::registerCatchFunctions(&work);
    }
    // The registration refers to the work member, which is destroyed right after this body, so it
    // is withdrawn first.
    ~TestWindowManager() override { ExceptionHandler::registerCatchFunctions(nullptr); }
    // The manager's calls stand before the work area's, whatever their order in time; expected
    // lists must be written that way.
    QStringList allCalls() const { return calls + work.calls; }
};

// Returns the first visible error dialog, or null when there is none. Hidden ones are passed over.
ErrorHandlerView* openDialog(const TestWindowManager& manager) {
    for (ErrorHandlerView* view : manager.window.findChildren<ErrorHandlerView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// Once the dialog is up, does `act` with it (or notes that none came).
void whenShown(const TestWindowManager& manager, std::function<void(ErrorHandlerView*)> act, bool* shown = nullptr) {
    // The handlers block in the dialog's own event loop, so the action is queued beforehand and
    // runs once that loop turns. whenShown() must therefore be called before the handler. The
    // action is copied into the timer, but the manager and the shown flag are only referred to and
    // must live until it fires.
    QTimer::singleShot(0, [&manager, act, shown] {
        ErrorHandlerView* view = openDialog(manager);
        // Written in both cases, so a caller can also prove that no dialog came.
        if (shown)
            *shown = view != nullptr;
        if (view)
            act(view);
    });
}

// Keeps only the pointer to the button's name, so pass a string literal. The button must exist in
// the dialog, since the result of the search is used unchecked.
std::function<void(ErrorHandlerView*)> pressing(const char* button) {
    return [button](ErrorHandlerView* view) {
        view->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };
}

} // namespace

TEST(ExceptionHandlerTest, EachChoiceLeadsWhereItShould) {
    struct Case {
        const char* what;
        bool device;
        const char* code;
        const char* button;
        int result;
        QStringList calls;
    };
    // The same code and button can end differently by handler: "next" on CG2001 gives
    // ViewResultNext and no calls as an application error, but ViewResultRetry and a cleared
    // device as a device error. Cancel leads to the welcome page in both, for a device after the
    // clearing.
    const Case cases[] = {
        {"cancel", false, "CG2001", "cancel", ViewResultCancel, {"welcome without banner"}},
        {"next", false, "CG2001", "next", ViewResultNext, {}},
        {"device next", true, "CG2001", "next", ViewResultRetry, {"device cleared"}},
        {"device cancel", true, "CG2004", "cancel", ViewResultCancel, {"device cleared", "welcome without banner"}},
        {"device retry", true, "CG2004", "retry", ViewResultRetry, {"device cleared"}},
        {"ok that cancels", false, "CB1174", "cancel", ViewResultCancel, {"welcome without banner"}},
        {"unknown code", false, "CG2040", "ok", ViewResultOk, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each row starts with empty call lists and a window without dialogs.
        TestWindowManager manager;
        bool shown = false;
        // While it is up, a close kept for the step's end waits for its answer.
        bool waitsForTheUser = false;
        whenShown(
            manager,
            [&waitsForTheUser, &manager, press = pressing(c.button)](ErrorHandlerView* view) {
                // Read before the press, because the press ends the dialog and with it the open
                // error window.
                waitsForTheUser = manager.errorWindows.anyOpen();
                press(view);
            },
            &shown);
        // Returns only after the queued press has answered the dialog.
        const int result = c.device ? handleDeviceException(createDeviceException(QLatin1String(c.code)))
                                    : handleException(createApplicationException(QLatin1String(c.code), true));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(waitsForTheUser);
        EXPECT_FALSE(manager.errorWindows.anyOpen());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(manager.allCalls(), c.calls);
        EXPECT_EQ(openDialog(manager), nullptr); // the dialog is gone with its handler
    }
}

TEST(ExceptionHandlerTest, AStatusOnlyCodeAnswersOkWithoutAWindow) {
    TestWindowManager manager;
    // Starts as true so that the check below passes only if the queued look really ran and found
    // no dialog.
    bool shown = true;
    // The press is the way out should a window appear after all: the test then fails instead of
    // hanging.
    whenShown(manager, pressing("cancel"), &shown);
    EXPECT_EQ(handleException(createApplicationException(QStringLiteral("CB1010"), true)), ViewResultOk);
    // No dialog means no event loop has run yet, so the queued look is still pending. It has to
    // run here, while the manager it refers to exists.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(manager.allCalls().isEmpty());
}

TEST(ExceptionHandlerTest, AnObserverNotificationClosesTheOpenDialog) {
    TestWindowManager manager;
    whenShown(manager, [](ErrorHandlerView*) { EventListenerHolder::instance()->getEventFilter()->notify(); });
    // Closed from outside, the dialog reports ViewResultNone, which is no choice of the user:
    // neither the welcome page nor the device is touched.
    EXPECT_EQ(showErrorDialog(makeErrorCode(QStringLiteral("CB1028"))), ViewResultNone);
    EXPECT_TRUE(manager.allCalls().isEmpty());
}

TEST(ExceptionHandlerDeathTest, ACriticalErrorShowsItsDialogAndEndsWithExitCodeOne) {
    // This style starts the test program anew for the child process instead of continuing from a
    // bare fork, which matters where the parent may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
                    TestWindowManager manager;
            whenShown(manager, [&manager](ErrorHandlerView* view) {
                // EXPECT_EXIT matches its pattern against the child's stderr, so the recorded
                // calls and the headline are printed there, and before Quit, which ends the
                // process. The "busy" in the pattern shows that the work area was blocked before
                // the dialog came up.
                std::fprintf(stderr, "%s; %s\n", qPrintable(manager.allCalls().join(QLatin1Char(','))),
                             qPrintable(view->findChild<QLabel*>(QStringLiteral("headline"))->text()));
                pressing("quit")(view);
            });
            handleCriticalException(createCriticalApplicationException(QStringLiteral("CG2008"), true));
        },
        ::testing::ExitedWithCode(1), "busy; An error has occurred \\(CG2008\\)");
}

TEST(ExceptionHandlerTest, WithoutRegisteredHandlingTheErrorIsLoggedAndNothingShows) {
    // The registration is shared by the whole test program, so it is put back at the end for the
    // tests that follow.
    IExceptionHandling* registered = IExceptionHandling::registered();
    IExceptionHandling::registerInstance(nullptr);
    EXPECT_EQ(handleException(createApplicationException(QStringLiteral("CB1028"), true)), ViewResultNone);
    IExceptionHandling::registerInstance(registered);
}

namespace {
// Notes every catalogue key the reader asks for that the English translation lacks.
class RecordingTranslator : public QTranslator {
public:
    QStringList missing;
    // Passes the result on unchanged; an empty one makes Qt fall back to the source text. Only the
    // reader's context is noted, as other texts may be asked for while the translator is
    // installed. The cast is needed because QTranslator declares this method const.
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        const QString found = QTranslator::translate(context, source, disambiguation, n);
        if (found.isEmpty() && QByteArray(context) == "ZorivanLorix::ErrorDataReader")
            const_cast<RecordingTranslator*>(this)->missing << QString::fromUtf8(source);
        return found;
    }
};
} // namespace

TEST(ExceptionHandlerTest, TheEnglishTranslationHoldsEveryCatalogueKey) {
    RecordingTranslator english;
    // Needs the built translation file. Without this stop, a translator that failed to load would
    // report every key as missing.
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    QCoreApplication::installTranslator(&english);
    // Constructing the reader is what asks for the texts, so it has to happen while the translator
    // is installed.
    ErrorDataReader reader;
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(english.missing, QStringList());
    // Keeps the check above from passing on an empty catalogue. Adding or removing a code means
    // changing this number.
    EXPECT_EQ(reader.codes().size(), 395u);
}

TEST(ExceptionHandlerTest, TheApplicationsDirectionDecidesTheCodeAfterTheHeader) {
    ErrorDataReader reader;
    // The direction belongs to the whole application, so it is set back as soon as the header has
    // been read. The text stays English, which shows that the direction and not the language
    // places the code.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QString header = reader.getErrorModel(makeErrorCode(QStringLiteral("CG2017")))->header;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(header, QStringLiteral("No Latest Map Guarantee CG2017"));
}

// Pictures of the dialog as the user sees it, with the default style sheet.
TEST(ExceptionHandlerTest, ScreenshotsOfTheDialog) {
    QFile sheet(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/css/LorixCSS.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // Saving a picture does not create its directory.
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    struct Shot {
        const char* code;
        ErrorParameters parameters;
        const char* picture = nullptr; // the code, where the code has one picture
    };
    // 120 + 1 + 120 + 4 = 245 characters without a space, to show how the dialog copes with a name
    // that offers no gap to break a line at.
    const QString refusedName = QString(120, QLatin1Char('A')) + QChar(0x2409) +
                                QString(120, QLatin1Char('B')) + QStringLiteral(".kml");
    const QString refusedPath = QStringLiteral("E:\\ZORIVAN\\Tracks\\2025\\") + refusedName;
    // The code names the picture file, so a second row with the same code needs a picture name of
    // its own: without one, the later CB1081 and CB1067 would overwrite the earlier pictures.
    const Shot shots[] = {
        {"CB1028", {}},
        {"CG2008", {}},
        {"CG2001", {}},
        {"CB1281",
         {{"DRIVENAMEINT", "E:"},
          {"AVAILABLESPACEINT", "120"},
          {"NEEDEDSPACEINT", "860"},
          {"MISSINGSPACEINT", "740"},
          {"DRIVENAMEEXT", "F:"},
          {"AVAILABLESPACEEXT", "12"},
          {"NEEDEDSPACEEXT", "400"},
          {"MISSINGSPACEEXT", "388"}}},
        {"CG2032",
         {{"packageName",
           "<a href=\"file:///etc\">Europe_Maps_2024_Q3_Complete_Edition_With_Points_Of_Interest</a>"}}},
        {"CB1094",
         {{"FILE", "/home/ann/.local/share/ZORIVAN Lorix/Backup/Holiday/E/ZORIVAN/Maps/europe.img"},
          {"CHANGED", "/home/ann/.local/share/ZORIVAN Lorix/Backup/Holiday/E/ZORIVAN/Maps/europe.img"}}},
        {"CB1067",
         {{"FILE", "E:\\ZORIVAN\\Trips\\2025\\Summer\u2409Camp\\day one.kml"},
          {"NAME_REFUSED", "E:\\ZORIVAN\\Trips\\2025\\Summer\u2409Camp\\day one.kml"},
          {"REFUSED_PART", "Summer\u2409Camp"},
          {"REFUSED_CHARACTER", "9"}}},
        {"CB1081", {{"FILE", "E:/ZORIVAN/MAP/europe.map"}, {"IN_USE", "E:/ZORIVAN/MAP/europe.map"}}},
        {"CB1254", {{"FILE", "E:/ZORIVAN/MAP/europe.map"}, {"UNREMOVABLE", "E:/ZORIVAN/MAP/europe.map"}}},
        {"CB1234",
         {{"FILE", "/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map"},
          {"IN_USE", "/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map"}}},
        {"CB1081",
         {{"FILE", "/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map"},
          {"UNCHECKED", "/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map"}},
         "CB1081-unchecked"},
        {"CB1255",
         {{"FILE", "/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map"},
          {"UNCHECKED", "/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map"}},
         "CB1255-unchecked"},
        {"CB1067",
         {{"FILE", refusedPath},
          {"NAME_REFUSED", refusedPath},
          {"REFUSED_PART", refusedName},
          {"REFUSED_CHARACTER", "9"}},
         "CB1067-long-name"},
    };
    for (const Shot& shot : shots) {
        TestWindowManager manager;
        // Grabs the whole test window with the dialog in it, then aborts the dialog, since
        // showErrorDialog() below returns only once it is closed. The pictures are for looking at;
        // nothing compares them.
        whenShown(manager, [&manager, &shot](ErrorHandlerView* view) {
            manager.window.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/error-%1.png")
                                           .arg(QLatin1String(shot.picture ? shot.picture : shot.code)));
            view->abort();
        });
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QLatin1String(shot.code));
        // Filled in before the dialog is built from the code, so that its texts can use the
        // values.
        code->parameters = shot.parameters;
        showErrorDialog(code);
    }
    // The style sheet applies to the whole application and would otherwise stay on for later
    // tests.
    qApp->setStyleSheet(QString());
}
