/*
 * Queues the entries to the application object's thread; without an application they are dropped.
 */
#include "gui/server/PictureLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

void logPictureEntries(const QStringList& entries) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || entries.isEmpty())
        return;
    // The lambda holds its own copy of the list, since it runs after this call has returned.
    QMetaObject::invokeMethod(
        application,
        [entries] {
            for (const QString& entry : entries)
                GuiLogger::instance()->addEntry(entry);
        },
        Qt::QueuedConnection);
}

} // namespace ZorivanLorix
