/*
 * Logs a mouse press under the check box's accessible name, while detailed GUI logging is on.
 */
#include "gui/views/common/LorixCheckBox.h"

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

LorixCheckBox::LorixCheckBox(QWidget* parent) : QCheckBox(parent) {}

void LorixCheckBox::mousePressEvent(QMouseEvent* event) {
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (logger->isDetailedGuiLogging())
        logger->addEntry(accessibleName() + QStringLiteral(" clicked"));
    // Comes last, so the entry precedes whatever the press sets off.
    QAbstractButton::mousePressEvent(event);
}

} // namespace ZorivanLorix
