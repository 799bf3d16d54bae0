#pragma once
// The program's own update (the check at start and from the menu, the offer, the download and the
// installer) and the server site.

#include <QObject>

#include "gui/core/ProgramPeers.h"
#include "gui/core/ServerQueryType.h"
#include "gui/shell/IUpdateFlowsHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class IWorkArea;

class ICommandManager;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;
class LorixMainWindow;
struct SoftwareFileInfo;

class UpdateFlows : public QObject {
    Q_OBJECT
public:
    UpdateFlows(IUpdateFlowsHost& host, IWorkArea& work, LorixMainWindow& window, const ShellViews& views);
    // Only the managers given: the shell gives all four.
    void init(const ProgramPeers& managers);

    // The check at start, waited for. 0: no update offered, go on; 1: the offer is shown or the start
    // went on elsewhere; 5: the user quit.
    int checkProgramVersionSync();
    int programVersionAnswered();
    // The check from the menu: its answer comes through the event loop.
    void checkProgramVersionFromMenu();
    void resolveSiteSync();
    void siteResolved();
    // OK on the program-update offer: the back end downloads and unpacks the new version.
    void installProgramUpdate();

public Q_SLOTS:
    void programVersionAnsweredFromMenu();
    void programUpdateDownloaded(int exitCode);
    void programUpdateReported();

private:
    // Reads the last answer with the query manager's getter; false when it failed, with `result` the
    // user's choice in the error dialog (0 for an unshown lost connection). An answer that never came
    // (the query was refused) counts as a lost connection.
    template <class Record>
    bool tryServerGetter(void (IQueryManager::*getter)(Record&), Record& out, int& result,
                         bool showConnectionLost, bool checkCritical);
    void showProgramUpdateOffer(const SoftwareFileInfo& offer);
    // Starts the query and, when it was sent, waits for its answer; remembers whether it was sent.
    void waitForQuery(ServerQueryType type);

    IUpdateFlowsHost& m_host;
    IWorkArea& m_work;
    LorixMainWindow& m_window;
    const ShellViews& m_views;
    IQueryManager* m_queries = nullptr;
    IStatusProgress* m_monitor = nullptr;
    ICommandManager* m_commands = nullptr;
    ISettingsManager* m_settings = nullptr;
    // Whether the last query of these flows was sent (a refused one has no answer to read).
    bool m_querySent = false;
};

} // namespace ZorivanLorix
