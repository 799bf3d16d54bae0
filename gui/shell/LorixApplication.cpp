/*
 * Marks a file-open event as handled by returning true; other events go on to QApplication
 * unchanged.
 */
#include "gui/shell/LorixApplication.h"

#include <QEvent>

LorixApplication::LorixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

LorixApplication::~LorixApplication() = default;

bool LorixApplication::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen)
        return true;
    return QApplication::event(event);
}
