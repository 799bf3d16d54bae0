/*
 * Logs a mouse press before handing it to Qt, while detailed GUI logging is on.
 */
#include "gui/views/common/LorixButton.h"

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

LorixButton::LorixButton(QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void LorixButton::mousePressEvent(QMouseEvent* event) {
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (logger->isDetailedGuiLogging()) {
        QString name = accessibleName();
        // The first non-empty name wins: with no accessible name and the text OK, the entry reads
        // "OK Clicked".
        if (name.isEmpty())
            name = text();
        if (name.isEmpty())
            name = QString::fromLatin1(metaObject()->className());
        logger->addEntry(name + QStringLiteral(" Clicked"));
    }
    QAbstractButton::mousePressEvent(event);
}

} // namespace ZorivanLorix
