// The contacts import from the source list to the result page, with scripted pages, an importer that
// delivers what a test gives it and doubles of the back end: the limits, the two duplicate passes, the
// result numbers, the ways back and the failures.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "gui/contacts/SyncController.h"
#include "gui/contacts/models/IContactImporter.h"
#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/OperationalInformationView.h"
#include "tests/support/gui/ContactsImportDoubles.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/ScriptedView.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Takes the contacts import through whole runs of SyncController, with scripted answers standing
// in for the user and doubles that record what reaches the back end. The fixture's run() builds a
// new controller on each call and hooks the watcher to its result page, which presses the page's
// button as soon as it is shown. The doubles and the scripts live in the fixture and outlast a
// run, so a test with several runs clears the records it is about to check. Contacts made here
// share one city unless a test names another, which leaves the name to tell them apart.
boost::shared_ptr<ContactData> contact(const QString& name, const QString& city = QStringLiteral("Leeds")) {
    boost::shared_ptr<ContactData> result(new ContactData);
    result->setName(name);
    result->setCityName(city);
    return result;
}

// Gives the controller the test's contacts, or fails in their place when a failure code is set.
// The valid count can be set apart from the list, so a limit such as 10001 is tested with a single
// contact.
class ImporterDouble : public IContactImporter {
public:
    ImporterDouble(QList<boost::shared_ptr<ContactData>> contacts, int validCount, QString failure)
        : m_contacts(contacts), m_validCount(validCount), m_failure(failure) {}
    ContactPointerListPtr getContacts() override {
        // Thrown as a shared pointer, so only a handler for that pointer type catches it.
        if (!m_failure.isEmpty())
            throw boost::shared_ptr<ApplicationException>(new ApplicationException(m_failure));
        ContactPointerListPtr list(new std::list<boost::shared_ptr<ContactData>>);
        for (const auto& c : m_contacts)
            list->push_back(c);
        return list;
    }
    void startImport(boost::shared_ptr<SyncDataModel>) override {}
    // A negative count means the real size of the list.
    int getValidCount() override { return m_validCount < 0 ? m_contacts.size() : m_validCount; }
    int getInvalidCount() override { return 2; }
    QString getUserName() override { return QString(); }

private:
    QList<boost::shared_ptr<ContactData>> m_contacts;
    int m_validCount;
    QString m_failure;
};

// Watches each run's result page: what it showed, and the user leaves it at once with its Return button.
class ResultPageWatcher : public QObject {
public:
    // Holds copies of the texts as they stood when the page was shown, so a test can check them
    // after the run has ended.
    struct Shown {
        QString title;
        QString text;
        QString button;
        bool successIcon;
        bool warningIcon;
        QString closingLine; // empty when hidden
    };
    QList<Shown> shown;

    // A later call replaces the page, and events from an earlier one are then ignored by the
    // filter.
    void watch(OperationalInformationView* page) {
        m_page = page;
        page->installEventFilter(this);
    }

protected:
    // Reads the page on its show event and returns false on every path, so the page still handles
    // the event itself.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object != m_page || event->type() != QEvent::Show)
            return false;
        auto label = [this](const char* name) { return m_page->findChild<QLabel*>(QLatin1String(name)); };
        QPushButton* leave = m_page->findChild<QPushButton*>(QStringLiteral("pushButton"));
        const QLabel* closing = label("safeJourneyLabel");
        // isVisibleTo asks whether a label would be visible with the page shown, so the answer
        // does not depend on the page already being on screen.
        shown << Shown{label("operationCompleteLabel")->text(),
                       label("textLabel")->text(),
                       leave->text(),
                       label("iconLabel")->isVisibleTo(m_page),
                       label("iconLabel_2")->isVisibleTo(m_page),
                       closing->isVisibleTo(m_page) ? closing->text() : QString()};
        // The click waits for the event loop, as a direct call would leave the page in the middle
        // of its own show event. With the button as context, the click is dropped if the button is
        // gone by then.
        QTimer::singleShot(0, leave, &QPushButton::click);
        return false;
    }

private:
    QPointer<OperationalInformationView> m_page;
};

// The name is the second field between the bars and the city the fifth, the same Leeds that
// contact() uses by default.
QString deviceLine(const QString& name) {
    return QStringLiteral("|%1|GBR||Leeds|Road|1|-|-|-|-|-|-|-|-|-|||||").arg(name);
}

class SyncControllerTest : public ::testing::Test {
protected:
    // By default both pages answer Next and the device has no contacts, so a test states only
    // where it departs from a plain successful run.
    SyncControllerTest() {
        sourceList->result = ViewResultNext;
        confirmation->result = ViewResultNext;
        monitor.status.attribute3 = QString::fromLatin1(QByteArray().toBase64());
    }
    // The device's file travels in attribute3 as Base64 of its UTF-8 text, with a line break after
    // the last line too.
    void setDeviceFile(const QStringList& lines) {
        BackendStatusRecord contacts;
        contacts.attribute3 = QString::fromLatin1((lines.join(u'\n') + u'\n').toUtf8().toBase64());
        monitor.statuses = {contacts};
    }
    int run() {
        SyncController::Peers peers;
        peers.managers.commands = &commands;
        peers.managers.progress = &monitor;
        peers.createImporter = [this](int id) {
            sources << id;
            // value(0) gives an empty text when no failure is left, which makes an importer that
            // succeeds. Each failure serves one importer: with one code in the list, the first
            // import throws and a retry goes through.
            boost::shared_ptr<IContactImporter> importer(
                new ImporterDouble(contacts, validCount, failures.value(0)));
            if (!failures.isEmpty())
                failures.removeFirst();
            return importer;
        };
        peers.backendBusy = [this] { return busy; };
        // Stands for the user's choice of a source. It is made again at each showing, so every
        // importer is asked for with id 1.
        sourceList->onShow = [](Model& model) { static_cast<SyncDataModel&>(model).selectedApplication = 1; };
        controller.reset(new SyncController(sourceList, confirmation, nullptr, peers));
        // Must come before run(), or the page would be shown unwatched and nobody would press its
        // button.
        resultPage.watch(controller->resultPage()->view());
        return controller->run();
    }
    // The latest transfer only. The list grows over the runs, so after a run that sent nothing
    // this still gives the transfer of an earlier one.
    QStringList sent() const {
        return commands.imported.isEmpty() ? QStringList() : commands.imported.last();
    }

    ContactsCommandsDouble commands;
    ContactsMonitorDouble monitor;
    ErrorDialogDouble dialog;
    boost::shared_ptr<ScriptedView> sourceList{new ScriptedView};
    boost::shared_ptr<ScriptedView> confirmation{new ScriptedView};
    ResultPageWatcher resultPage;
    // Declared after the doubles and the pages it works with, so it is released before them.
    boost::shared_ptr<SyncController> controller;
    QList<boost::shared_ptr<ContactData>> contacts{contact("Ann")};
    int validCount = -1;
    QStringList failures;
    QList<int> sources;
    bool busy = false;
};

TEST_F(SyncControllerTest, TheNumberOfContactsDecidesTheDialog) {
    // The counts sit on both sides of each limit: 2000 passes without a dialog, 2001 to 10000
    // gives the first code, and 10001 the second. OK on the dialog lets the run go on in either
    // case.
    const struct {
        int count;
        QString code;
    } rows[] = {{2000, QString()}, {2001, "CG2024"}, {10000, "CG2024"}, {10001, "CG2025"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        dialog.shown.clear();
        validCount = row.count;
        dialog.result = ViewResultOk;
        EXPECT_EQ(run(), ViewResultNext);
        EXPECT_EQ(dialog.shown, row.code.isEmpty() ? QStringList() : QStringList{row.code});
    }
    // Back on the dialog returns to the source list; Cancel there ends the run.
    validCount = 10001;
    dialog.result = ViewResultBack;
    // The second answer is for the list's return after Back; its Cancel then becomes the result of
    // the run.
    sourceList->results = {ViewResultNext, ViewResultCancel};
    commands.imported.clear();
    EXPECT_EQ(run(), ViewResultCancel);
    EXPECT_TRUE(commands.imported.isEmpty());
}

TEST_F(SyncControllerTest, TheResultPageCountsNewChangedAndTotal) {
    contacts = {contact("Eve"), contact("Cid"), contact("Ann"), contact("Dan"), contact("Bea")};
    // Five contacts come from the source and three from the device, whose first line is not a
    // contact. Cid is in both and is counted once, so the total is 5 + 3 - 1 = 7.
    setDeviceFile({"[PluginVersion=1.0.0]", deviceLine("Zed"), deviceLine("Cid"), deviceLine("Abe")});
    EXPECT_EQ(run(), ViewResultNext);
    EXPECT_EQ(sent(), (QStringList{"Abe", "Ann", "Bea", "Cid", "Dan", "Eve", "Zed"}));
    // Operation 28 reads the device's contacts and 27 sends the merged list, in that order.
    EXPECT_EQ(monitor.operations, (QList<int>{28, 27}));
    // An assertion that stops the test, because first() below needs an entry.
    ASSERT_EQ(resultPage.shown.size(), 1);
    const QString page = resultPage.shown.first().text;
    // The character after the number is part of the check, so that 5 cannot match the start of 50.
    EXPECT_TRUE(page.contains(QLatin1String("imported: 5\n"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("contacts: 1\n"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("device: 7."))) << page.toStdString();
    // The page that closes an operation: its title, the success icon, the closing line, and Done.
    EXPECT_EQ(resultPage.shown.first().button, QStringLiteral("1774||Done"));
    EXPECT_TRUE(resultPage.shown.first().title.startsWith(QLatin1String("1339||")))
        << resultPage.shown.first().title.toStdString();
    EXPECT_TRUE(resultPage.shown.first().successIcon);
    EXPECT_FALSE(resultPage.shown.first().warningIcon);
    EXPECT_TRUE(resultPage.shown.first().closingLine.startsWith(QLatin1String("1340||")))
        << resultPage.shown.first().closingLine.toStdString();
    EXPECT_EQ(controller->importedCount(), 5u);
    EXPECT_EQ(controller->deviceCount(), 3u);
    EXPECT_EQ(controller->finalCount(), 7u);
}

TEST_F(SyncControllerTest, EqualContactsAreSentOnceOnlyWhenAllTheirTextsAgree) {
    const struct {
        const char* name;
        QList<boost::shared_ptr<ContactData>> contacts;
        QStringList sent;
    } rows[] = {
        {"twice in a row", {contact("Ann"), contact("Ann"), contact("Bob")}, {"Ann", "Bob"}},
        {"apart, other names between", {contact("Ann"), contact("Bob"), contact("Ann")}, {"Ann", "Bob"}},
        {"apart, the same name with other texts between",
         {contact("Ann"), contact("Ann", QStringLiteral("York")), contact("Ann")},
         {"Ann", "Ann", "Ann"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        contacts = row.contacts;
        EXPECT_EQ(run(), ViewResultNext);
        EXPECT_EQ(sent(), row.sent);
    }
}

TEST_F(SyncControllerTest, BackAndCancelLeadWhereTheUserAsked) {
    // Cancel on the source list: nothing imported.
    sourceList->result = ViewResultCancel;
    EXPECT_EQ(run(), ViewResultCancel);
    // The run ended before any importer was asked for.
    EXPECT_TRUE(sources.isEmpty());

    // Back on the confirmation, then Next: a new import from the start.
    sourceList->results = {ViewResultNext, ViewResultNext};
    confirmation->results = {ViewResultBack, ViewResultNext};
    EXPECT_EQ(run(), ViewResultNext);
    // Two importers but one transfer: the pass that ended with Back read the source and sent
    // nothing.
    EXPECT_EQ(sources, (QList<int>{1, 1}));
    EXPECT_EQ(commands.imported.size(), 1);

    // Cancel on the confirmation.
    sourceList->results.clear();
    sourceList->result = ViewResultNext;
    confirmation->results = {ViewResultCancel};
    EXPECT_EQ(run(), ViewResultCancel);
    // Still the one transfer of the run before, so this run added none.
    EXPECT_EQ(commands.imported.size(), 1);
}

TEST_F(SyncControllerTest, AFailedImportAsksTheUser) {
    const struct {
        const char* name;
        QList<int> answers;
        int result;
        int imports;
    } rows[] = {
        {"retry", {ViewResultRetry}, ViewResultNext, 2},
        {"back to the source list, then cancel", {ViewResultBack}, ViewResultCancel, 1},
        {"ok ends", {ViewResultOk}, ViewResultNone, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sources.clear();
        failures = {QStringLiteral("CG2021")};
        dialog.answers = row.answers;
        // The second answer tells the ways apart. Retry must import again without showing the
        // list, or this Cancel would end the run; Back does show it, and ends there after one
        // import.
        sourceList->results = {ViewResultNext, ViewResultCancel};
        EXPECT_EQ(run(), row.result);
        EXPECT_EQ(sources.size(), row.imports);
        EXPECT_EQ(dialog.shown.last(), QStringLiteral("CG2021"));
    }
}

// A close of the program asked for while the device's contacts are read is kept for that read's end, and
// the import holds until the close's question is answered. OK: nothing is written to the device (no
// dialog, no result page, the page stays). Cancel, or no close: the contacts go to the device.
TEST_F(SyncControllerTest, ACloseKeptWhileTheDevicesContactsAreReadHoldsTheTransferUntilItIsAnswered) {
    QWidget window;
    WorkAreaDouble work;
    SettingsDouble settings;
    KeptClose kept(&window, work, {nullptr, &monitor, &settings});
    const struct {
        CloseAnswer reply;
        int result;
        QList<int> operations;
        int imports, pages;
    } rows[] = {
        {CloseAnswer::None, ViewResultNext, {28, 27}, 1, 1},
        {CloseAnswer::Cancel, ViewResultNext, {28, 27}, 1, 1},
        {CloseAnswer::Ok, ViewResultNone, {28}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(closeAnswerName(row.reply));
        monitor.operations.clear();
        commands.imported.clear();
        resultPage.shown.clear();
        kept.answer = row.reply;
        // Connected before the run, so it is called ahead of any slot connected to the signal
        // during the run.
        const QMetaObject::Connection closing = QObject::connect(
            &monitor, &IStatusProgress::operationFinish_signal, &monitor, [this, &row, &kept] {
                // The signal comes at the end of the transfer as well; only the end of the read,
                // operation 28, may ask for the close.
                if (monitor.operations.last() != 28 || row.reply == CloseAnswer::None)
                    return;
                // Asked for as the read ends.
                monitor.networkRunning = true;
                kept.exit.requestExit();
                monitor.networkRunning = false;
            });
        EXPECT_EQ(run(), row.result);
        // The slot refers to this row and would otherwise stay connected, asking for a second
        // close in the next one.
        QObject::disconnect(closing);
        EXPECT_EQ(monitor.operations, row.operations);
        EXPECT_EQ(commands.imported.size(), row.imports);
        EXPECT_EQ(resultPage.shown.size(), row.pages);
        EXPECT_EQ(kept.questions, row.reply == CloseAnswer::None ? 0 : 1);
        EXPECT_TRUE(dialog.shown.isEmpty());
        kept.forget();
    }
}

TEST_F(SyncControllerTest, TheTransferEndsWithoutWaitingForEver) {
    // A busy back end: the run ends at once, nothing sent.
    busy = true;
    EXPECT_EQ(run(), ViewResultNone);
    EXPECT_TRUE(commands.imported.isEmpty());
    busy = false;

    // Refused for its size: the user hears it and goes back to the source list.
    commands.refusedCommands = {QStringLiteral("IMPORT_CONTACTS")};
    dialog.answers = {ViewResultBack};
    sourceList->results = {ViewResultNext, ViewResultCancel};
    EXPECT_EQ(run(), ViewResultCancel);
    // The same code as for more than 10000 contacts, here raised by the refused command although
    // the list holds one contact.
    EXPECT_EQ(dialog.shown, QStringList{"CG2025"});
    EXPECT_TRUE(resultPage.shown.isEmpty());
    // Without this the next run would be refused as well and never reach the failing transfer.
    commands.refusedCommands.clear();

    // A failed transfer: its dialog, no result page, the run ends as done.
    dialog.shown.clear();
    // The status check of GET_CONTACTS passes; the one of IMPORT_CONTACTS fails.
    QObject::connect(&monitor, &IStatusProgress::operationFinish_signal, &monitor, [this] {
        if (monitor.operations.last() == 27)
            monitor.failure = QStringLiteral("CB1050");
    });
    EXPECT_EQ(run(), ViewResultNext);
    EXPECT_EQ(dialog.shown, QStringList{"CB1050"});
    EXPECT_TRUE(resultPage.shown.isEmpty());
}

} // namespace
} // namespace ZorivanLorix
