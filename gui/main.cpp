// The program Lorix: a second copy ends at once; otherwise the application with its translations and
// start-up picture, and the user-interaction manager, which runs the program from there to its end.

#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QThread>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ProcessList.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/shell/EndSignals.h"
#include "gui/shell/LorixApplication.h"
#include "gui/shell/LorixSplash.h"
#include "gui/shell/UserInteractionManager.h"

using namespace ZorivanLorix;

namespace {
QtMessageHandler qtMessages = nullptr;
// The manager from its making until the event loops are over: what ends the back end's run when the
// display goes.
UserInteractionManager* runningManager = nullptr;

// When the display goes (the X server dies), Qt's display connection warns that it broke and ends the
// process with exit code 1 at once: no step of the program's own end comes, and the static teardown that
// exit runs, with the program's threads still at work, can crash it. The warning is the last moment the
// program has: there the program ends as a signal ends it, as far as it can without a display (the back
// end's run asked to stop, then ended; the segment removed), the log is finished, and the process ends as
// a critical error ends it.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    qtMessages(type, context, text);
    const QCoreApplication* application = QCoreApplication::instance();
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")) && application &&
        QThread::currentThread() == application->thread()) {
        // A warning of this end's own steps goes out as any other.
        qInstallMessageHandler(qtMessages);
        if (runningManager)
            runningManager->endWithoutDisplay();
        GuiLogger::finishProcessLog();
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

QTranslator* installTranslator(LorixApplication& application, const std::string& code) {
    auto* translator = new QTranslator;
    // A missing file leaves the translator empty; texts then come from the next one.
    (void)translator->load(kLanguageFolder + QString::fromStdString(code));
    application.installTranslator(translator);
    return translator;
}
} // namespace

int main(int argc, char** argv) {
    // The running program counts itself: two means another copy runs.
    if (countProcessesByName(kGuiProgramFileName.toStdWString()) >= 2)
        return 0;

    prepareWebEngineEnvironment();
    Q_INIT_RESOURCE(lorix);
    // The shop's web view shares its graphics context with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* application = new LorixApplication(argc, argv);
    QDir::setCurrent(programFolder());
    // The end of the desktop session, a hang-up, Ctrl+C: the program ends through its normal end below.
    EndSignals endSignals;
    // The loss of the display ends the process from inside Qt (exit code 1), past every step below: at
    // Qt's warning the program ends as a signal ends it, as far as it can without a display (onQtMessage);
    // the log is finished on the way out all the same, else (a warning worded otherwise) as the process's
    // last steps run. The logger is made first, so that it is still there then.
    GuiLogger::instance();
    qtMessages = qInstallMessageHandler(onQtMessage);
    std::atexit([] { GuiLogger::finishProcessLog(); });

    auto* splash = new LorixSplash;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        splash->move(geometry.width() / 2 - splash->width() / 2,
                     geometry.height() / 2 - splash->height() / 2);
    }
    splash->show();
    splash->raise();
    splash->setSplashMessage(kVersionLine + QStringLiteral("\u00a9 ZORIVAN. All rights reserved."));

    auto* translators = new QMap<QString, QTranslator*>;
    for (const std::string& code : kLanguageCodes) {
        if (code != kDefaultLanguageCode)
            translators->insert(QString::fromStdString(code), installTranslator(*application, code));
    }
    // Installed last, so it is searched first.
    translators->insert(QString::fromStdString(kDefaultLanguageCode),
                        installTranslator(*application, kDefaultLanguageCode));

    const char* startFile = argc >= 2 ? argv[1] : nullptr;
    UserInteractionManager* manager =
        UserInteractionManager::instance(translators, splash, kWorkFolderName, startFile);
    QObject::connect(&endSignals, &EndSignals::endRequested, manager, &UserInteractionManager::endOnSignal);
    runningManager = manager;
    int exitCode = 0;
    if (manager->init())
        exitCode = application->exec();

    // The end is under way: a signal that comes now is dropped, never cuts it short.
    endSignals.stopTelling();
    runningManager = nullptr;
    UserInteractionManager::destroy();
    // The window and what else the manager scheduled for deletion go before the application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete application;
    // Every way out through here (File > Exit, the window's close, the installer's start, a start that
    // ended early, a signal of the system) ends the log: the program's managers hold the logger until the
    // process ends, so its own end would never come.
    GuiLogger::finishProcessLog();
    return exitCode;
}
