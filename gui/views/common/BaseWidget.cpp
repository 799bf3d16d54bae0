#include "gui/views/common/BaseWidget.h"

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
        const QString name = accessibleName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : accessibleName();
        logger->addEntry(name + QStringLiteral(" selected"));
    }
    QWidget::mousePressEvent(event);
}

void BaseWidget::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void BaseWidget::showEvent(QShowEvent* event) {
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (logger->isDetailedGuiLogging() && !accessibleName().isEmpty())
        logger->addEntry(accessibleName() + QStringLiteral(" shown"));
    QWidget::showEvent(event);
}

void logPageShown(const QWidget& page) {
    const QString className = QString::fromLatin1(page.metaObject()->className());
    if (page.accessibleName() == className)
        return; // the action log's own line already names the class
    const boost::shared_ptr<IGuiLogger> logger = GuiLogger::instance();
    if (logger->isDetailedGuiLogging())
        logger->addEntry(className + QStringLiteral(" shown"));
}

} // namespace ZorivanLorix
