// The shell's wiring against a recording receiver: each sender's signal, in the order of the list,
// reaches the slot its row names (through the side menu where the row says so), each signal of a menu
// table's row reaches that row's entry, and the progress monitor's enable arrives only after the current
// event. Every menu action and side-menu button the
// window has reaches the shell, so a new one cannot be left without its road. A row of a user's request
// begins its flow of server requests before its work, and no other row begins one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "gui/backend/CommandManager.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/ServerFlow.h"
#include "gui/core/SettingsManager.h"
#include "gui/shell/MenuTable.h"
#include "gui/shell/SignalWiring.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/FeaturePageDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// What the recording shell's entry of a choice records when it opens.
std::string entryName(MenuChoice choice) {
    return "entry " + std::to_string(static_cast<int>(choice));
}
QString entryOf(MenuChoice choice) {
    return QString::fromStdString(entryName(choice));
}

#define LORIX_RECORD(slot)                                                                                   \
    void slot() override {                                                                                   \
        reached << QStringLiteral(#slot);                                                                    \
        flowsAtWork << ServerFlow::current();                                                                \
    }

class WiringHostDouble : public ISignalWiringHost {
public:
    QStringList reached;
    // The flow of server requests current when each slot or entry was reached.
    QList<int> flowsAtWork;
    // The menu table of the recording shell: what comes before a choice goes to a work area nobody reads,
    // and an entry opens at once (recording its name where the slots record theirs).
    WorkAreaDouble work;
    MenuTable table{work};
    WiringHostDouble() {
        for (const MenuTable::Row& row : MenuTable::rows())
            table.setPage(row.choice, std::make_unique<FeaturePageDouble>(IFeaturePage::Gate::None, reached,
                                                                          entryName(row.choice).c_str()));
        table.setRunner([this](const MenuTable::Road& road) {
            flowsAtWork << ServerFlow::current();
            if (road.page)
                road.page->open();
        });
    }
    MenuTable* choices() override { return &table; }
    // The work area the ways back to the welcome page and the busy count reach: its calls are recorded
    // where the slots record theirs.
    class WorkRecorder : public WorkAreaDouble {
    public:
        explicit WorkRecorder(QStringList& reached) : reached(reached) {}
        QStringList& reached;
        void returnToWelcomePage() override { reached << QStringLiteral("welcome page"); }
        void disableAllButtons() override { reached << QStringLiteral("busy"); }
        void enableAllButtons() override { reached << QStringLiteral("not busy"); }
    } returns{reached};
    IWorkArea* pages() override { return &returns; }
    LORIX_RECORD(slot_driveSelectionHandler)
    LORIX_RECORD(slot_checkSoftwareUpToDate_fromMenu)
    LORIX_RECORD(CallInstallLorixCommand)
    LORIX_RECORD(ChangeLayoutDirection)
    LORIX_RECORD(Logout)
    LORIX_RECORD(slot_loginHandler)
    LORIX_RECORD(RemoveDeviceSlot)
    CommandManager* commands = nullptr;
    CommandManager* commandManager() const override { return commands; }
};

#undef LORIX_RECORD

// Every sender of the list in one shell, around the recording receiver.
struct WholeShell {
    LorixMainWindow window;
    ShellViews views;
    WiringHostDouble host;
    StatusProgress* monitor = StatusProgress::instance();
    SettingsManager store{QStringLiteral("wiring"), QString()};

    WholeShell() {
        views.build(window, nullptr);
        host.commands = CommandManager::instance();
    }
    SignalWiring wiring() {
        return SignalWiring(host, window, views, monitor, &store);
    }
};

TEST(SignalWiringTest, EachRowsSignalReachesTheSlotItNames) {
    WholeShell whole;
    LorixMainWindow& window = whole.window;
    const ShellViews& views = whole.views;
    WiringHostDouble& host = whole.host;
    StatusProgress* monitor = whole.monitor;
    CommandManager* commands = host.commands;
    whole.wiring().connectAll();

    LorixMainWindow* w = &window;
    WelcomeView* welcome = views.welcome;
    const struct {
        const char* sender;
        std::function<void()> send;
        QString slot; // empty: a receiver other than the manager
    } rows[] = {
        {"change device", [w]() { Q_EMIT w->changeMyDevice(); }, "slot_driveSelectionHandler"},
        {"menu download, through the side menu", [w]() { Q_EMIT w->downloadMapsAndServices(); },
         entryOf(MenuChoice::DownloadContent)},
        {"system, through the side menu", [w]() { Q_EMIT w->showSystemInformation(); }, entryOf(MenuChoice::MySystem)},
        {"device update, through the side menu", [w]() { Q_EMIT w->updateDeviceSoftware(); },
         entryOf(MenuChoice::UpdateSoftware)},
        {"program update", [w]() { Q_EMIT w->updateLorixSoftware(); }, "slot_checkSoftwareUpToDate_fromMenu"},
        {"shop, through the side menu", [w]() { Q_EMIT w->showShop(); }, entryOf(MenuChoice::Shop)},
        {"remove device", [w]() { Q_EMIT w->removeDeviceSignal(); }, "RemoveDeviceSlot"},
        {"backup, through the side menu", [w]() { Q_EMIT w->backupDevice(); }, entryOf(MenuChoice::BackupRestore)},
        {"a menu choice takes the side menu's highlight", [w]() { Q_EMIT w->actionPressed(); }, QString()},
        // Found by its object name.
        {"logout", [w]() { w->findChild<QAction*>(QStringLiteral("actionLogout"))->trigger(); }, "Logout"},
        {"login", [w]() { w->findChild<QAction*>(QStringLiteral("actionLogin"))->trigger(); },
         "slot_loginHandler"},
        {"welcome backup", [welcome]() { Q_EMIT welcome->handleBackupRestore_signal(); },
         entryOf(MenuChoice::BackupRestore)},
        {"welcome download", [welcome]() { Q_EMIT welcome->handleDownloadContent_signal(); },
         entryOf(MenuChoice::DownloadContent)},
        {"welcome shop", [welcome]() { Q_EMIT welcome->handleLorixShop_signal(); }, entryOf(MenuChoice::Shop)},
        {"welcome update", [welcome]() { Q_EMIT welcome->handleUpdateSoftware_signal(); },
         entryOf(MenuChoice::UpdateSoftware)},
        {"panel account", [&views]() { Q_EMIT views.information->accountButton_clicked(); },
         "slot_loginHandler"},
        {"panel device", [&views]() { Q_EMIT views.information->deviceButton_clicked(); },
         "slot_driveSelectionHandler"},
        {"panel eject", [&views]() { Q_EMIT views.information->removeDeviceButton_clicked(); },
         "RemoveDeviceSlot"},
        {"header home", [&views]() { Q_EMIT views.header->signal_GoToWelcome(); }, "welcome page"},
        {"monitor disable", [monitor]() { Q_EMIT monitor->disableLorixMainWindowsButtons_signal(); },
         "busy"},
        {"program offer OK", [&views]() { Q_EMIT views.programUpdateOffer->nextButton_clicked(); },
         "CallInstallLorixCommand"},
        {"program offer quit", [&views]() { Q_EMIT views.programUpdateOffer->returnButton_clicked(); },
         "welcome page"},
        {"message page retry", [&views]() { Q_EMIT views.confirmation->retry(); },
         "slot_driveSelectionHandler"},
        {"removal message retry", [&views]() { Q_EMIT views.secondConfirmation->retry(); }, "RemoveDeviceSlot"},
        {"backup type: cancel", [&views]() { Q_EMIT views.backupTypeSelection->cancelButtonClicked(); },
         "welcome page"},
        {"size check back to welcome", [commands]() { Q_EMIT commands->showWelcomeWidget_signal(); },
         "welcome page"},
        {"size check controls", [commands]() { Q_EMIT commands->enableAllButtons_signal(); }, "not busy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sender);
        host.reached.clear();
        row.send();
        EXPECT_EQ(host.reached, row.slot.isEmpty() ? QStringList() : QStringList{row.slot});
    }

    // Each signal a row of the menu table names reaches that row's entry.
    for (const MenuTable::Row& choice : MenuTable::rows()) {
        for (const MenuTable::Trigger& trigger : choice.triggers) {
            SCOPED_TRACE(entryName(choice.choice) + " by " + trigger.signal.methodSignature().toStdString());
            QObject* sender = trigger.sender(views);
            ASSERT_TRUE(sender);
            host.reached.clear();
            ASSERT_TRUE(trigger.signal.invoke(sender, Qt::DirectConnection));
            EXPECT_EQ(host.reached, QStringList{entryOf(choice.choice)});
        }
    }

    // The monitor's enable comes once the event that ended the operation is handled.
    host.reached.clear();
    Q_EMIT monitor->enableLorixMainWindowsButtons_signal();
    EXPECT_TRUE(host.reached.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.reached, QStringList{QStringLiteral("not busy")});

    views.generalInfo->show();
    Q_EMIT monitor->operationInProgress();
    EXPECT_TRUE(views.generalInfo->isHidden());

    // The connections lead to the receiver: cutting it off from a sender ends that sender's roads.
    views.menu->disconnect(&host);
    host.reached.clear();
    Q_EMIT w->downloadMapsAndServices();
    EXPECT_TRUE(host.reached.isEmpty());
}

// Each action of the menu bar and each button of the side menu leads to exactly one slot of the shell
// (directly or through the side menu): an action or button without a row would lead nowhere.
TEST(SignalWiringTest, EveryMenuActionAndSideMenuButtonReachesTheShell) {
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    WiringHostDouble host;
    SignalWiring wiring(host, window, views, nullptr, nullptr);
    wiring.connectAll();

    QStringList inMenus;
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            SCOPED_TRACE(action->objectName().toStdString());
            inMenus << action->objectName();
            action->setEnabled(true);
            host.reached.clear();
            action->trigger();
            EXPECT_EQ(host.reached.size(), 1) << host.reached.join(QLatin1Char(',')).toStdString();
        }
    }
    // Every action of the form is in a menu, so the loop above tried each of them.
    QStringList inForm;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!action->isSeparator() && !action->menu() && !action->objectName().isEmpty())
            inForm << action->objectName();
    }
    inMenus.sort();
    inForm.sort();
    EXPECT_FALSE(inForm.isEmpty());
    EXPECT_EQ(inMenus, inForm);

    const QList<QAbstractButton*> buttons = views.menu->findChildren<QAbstractButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        host.reached.clear();
        button->click();
        EXPECT_EQ(host.reached.size(), 1) << host.reached.join(QLatin1Char(',')).toStdString();
    }
}

TEST(SignalWiringTest, TheFeatureControllersAndTheirPagesReachTheirSlots) {
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    WiringHostDouble host;
    SignalWiring wiring(host, window, views, nullptr, nullptr);
    wiring.connectAll();

    const struct {
        const char* sender;
        std::function<void()> send;
        const char* slot;
    } rows[] = {
        {"overview back", [&views]() { Q_EMIT views.backupManager->backButton_clicked(); }, "welcome page"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sender);
        host.reached.clear();
        row.send();
        EXPECT_EQ(host.reached, row.slot ? QStringList{QLatin1String(row.slot)} : QStringList());
    }
}

// Emits the signal with a default value for each of its arguments.
bool emitWithDefaults(QObject* sender, const QMetaMethod& signal) {
    QVariant values[2];
    QGenericArgument arguments[2];
    if (signal.parameterCount() > 2)
        return false;
    for (int index = 0; index < signal.parameterCount(); ++index) {
        values[index] = QVariant(signal.parameterMetaType(index));
        arguments[index] =
            QGenericArgument(signal.parameterMetaType(index).name(), values[index].constData());
    }
    return signal.invoke(sender, Qt::DirectConnection, arguments[0], arguments[1]);
}

// What the user asks for asks the servers again, from the first of its requests on: each row whose
// signal reaches a request (a menu choice's entry, or a slot of the window's controls that ask a server)
// begins one flow before the request runs, and every other row leaves the flow as it is.
TEST(SignalWiringTest, EachRequestRowBeginsOneFlowBeforeItsWorkAndNoOtherRowBeginsOne) {
    WholeShell whole;
    WiringHostDouble& host = whole.host;
    SignalWiring wiring = whole.wiring();
    wiring.connectAll();
    const QStringList requestSlots = {"slot_driveSelectionHandler", "slot_checkSoftwareUpToDate_fromMenu",
                                      "CallInstallLorixCommand", "slot_loginHandler"};
    QStringList requestsReached;
    for (const SignalWiring::Row& row : wiring.rows()) {
        ASSERT_TRUE(row.sender);
        SCOPED_TRACE(row.sender->objectName().toStdString() + " " +
                     row.signal.methodSignature().toStdString());
        host.reached.clear();
        host.flowsAtWork.clear();
        const int before = ServerFlow::current();
        ASSERT_TRUE(emitWithDefaults(const_cast<QObject*>(row.sender), row.signal));
        QCoreApplication::processEvents();
        const bool request =
            host.reached.size() == 1 && (requestSlots.contains(host.reached.first()) ||
                                         host.reached.first().startsWith(QLatin1String("entry ")));
        if (!request) {
            EXPECT_EQ(ServerFlow::current(), before) << host.reached.join(QLatin1Char(',')).toStdString();
            continue;
        }
        requestsReached << host.reached.first();
        EXPECT_EQ(ServerFlow::current(), before + 1) << host.reached.first().toStdString();
        EXPECT_EQ(host.flowsAtWork, QList<int>{before + 1}) << host.reached.first().toStdString();
    }
    // Each of the window's own requests and each choice a signal makes was among them.
    for (const QString& slot : requestSlots)
        EXPECT_TRUE(requestsReached.contains(slot)) << slot.toStdString();
    for (const MenuTable::Row& choice : MenuTable::rows()) {
        if (!choice.triggers.empty()) {
            EXPECT_TRUE(requestsReached.contains(entryOf(choice.choice))) << entryName(choice.choice);
        }
    }
}

// Every row of a whole shell makes its connection (a row whose ends exist but whose connection fails
// would lead nowhere).
TEST(SignalWiringTest, EveryRowConnects) {
    WholeShell whole;
    const SignalWiring wiring = whole.wiring();
    for (const SignalWiring::Row& row : wiring.rows()) {
        SCOPED_TRACE(row.signal.methodSignature().toStdString());
        ASSERT_TRUE(row.sender && row.receiver);
        EXPECT_TRUE(static_cast<bool>(row.connect()));
    }
}
} // namespace
} // namespace ZorivanLorix
