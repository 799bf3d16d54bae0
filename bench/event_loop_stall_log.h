#pragma once
// The GUI's log in the stall bench's programs, kept as the program keeps it: started over the program's
// settings once they are read, so the app.xml in etc/Lorix beside the program decides whether there is
// one and at which level (event_loop_stall.sh LOG=1 runs a program tree whose app.xml switches the log
// and its detailed level on; without it the compiled-in configuration keeps the log off).

#include <QMap>
#include <QTranslator>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/GuiLogger.h"
#include "gui/core/SettingsManager.h"

// Starts the process's log over `store`, or over a store of its own read from the program's tree. With
// LORIX_BENCH_LOG_FILL_KIB (the script's LOG_FILL_KIB), that many KiB of long entries are logged first.
inline void startProgramLog(ZorivanLorix::ISettingsManager* store = nullptr) {
    using namespace ZorivanLorix;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> own;
    if (!store) {
        own = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
        own->init(&translators);
        store = own.get();
    }
    // The logger reads the store in start only.
    const boost::shared_ptr<IGuiLogger> logger(new GuiLogger(store));
    GuiLogger::setInstance(logger);
    if (!logger->start())
        return;
    const int fillKib = qEnvironmentVariableIntValue("LORIX_BENCH_LOG_FILL_KIB");
    const QString filler(16000, QLatin1Char('f'));
    for (qint64 logged = 0; logged < qint64(fillKib) * 1024; logged += filler.size() + 40)
        logger->addEntry(filler);
}
