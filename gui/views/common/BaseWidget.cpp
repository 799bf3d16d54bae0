/*
 * Paints widgets from the style sheet and turns presses and appearances into log lines. The press
 * and show handlers write only while detailed logging is on, and pass the event to QWidget either
 * way. A showing logs the accessible name, and isScreen decides whether the class name may follow.
 * That decision reads the flag set by leaveOutOfPageLog, so a panel must call it before it is
 * first shown.
 */
#include "gui/views/common/BaseWidget.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

BaseWidget::BaseWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setMouseTracking(true);
}

bool BaseWidget::isSelectable() {
    return false;
}

void BaseWidget::mousePressEvent(QMouseEvent* event) {
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (logger->isDetailedGuiLogging() && isSelectable()) {
        const QString name =
            accessibleName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : accessibleName();
        logger->addEntry(name + QStringLiteral(" selected"));
    }
    QWidget::mousePressEvent(event);
}

// A QWidget subclass gets its style sheet background and border only by drawing PE_Widget itself.
void BaseWidget::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void writePageLog(const QWidget& widget, bool screen) {
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (!logger->isDetailedGuiLogging())
        return;
    const QString name = widget.accessibleName();
    if (!name.isEmpty())
        logger->addEntry(name + QStringLiteral(" shown"));
    const QString className = QString::fromLatin1(widget.metaObject()->className());
    if (screen && className != name)
        logger->addEntry(className + QStringLiteral(" shown"));
}

void BaseWidget::showEvent(QShowEvent* event) {
    writePageLog(*this, isScreen());
    QWidget::showEvent(event);
}

void BaseWidget::leaveOutOfPageLog() {
    m_leftOutOfPageLog = true;
}

bool BaseWidget::isScreen() {
    // A class without a meta-object of its own would be logged as a plain QWidget.
    if (m_leftOutOfPageLog || metaObject() == &QWidget::staticMetaObject)
        return false;
    if (isSelectable())
        return false;
    // A row placed in a list lives in the list's viewport.
    const QWidget* parent = parentWidget();
    // A row's parent is the viewport and its grandparent the list; comparing with viewport() keeps
    // other children of a list's inner widgets from counting as rows.
    const auto* list = qobject_cast<const QAbstractItemView*>(parent ? parent->parentWidget() : nullptr);
    return !(list && list->viewport() == parent);
}

} // namespace ZorivanLorix
