#pragma once
// Whether the user sees a widget of the window and can reach it: at its middle, and at the middle of every
// button it shows, the window shows that widget (or a part of it), nothing lying over it. The window's own
// hit test decides it, as it decides where a click goes.

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace ZorivanLorix {

// The main window at its designed size, as a desktop large enough shows it (the offscreen screen is smaller):
// the whole frame is in sight, without scrolling.
inline void showAtDesignedSize(QWidget& window) {
    window.resize(1020, 720);
    window.show();
    QApplication::processEvents();
}

inline bool inSight(QWidget* widget) {
    if (!widget || !widget->isVisible())
        return false;
    QWidget* window = widget->window();
    const auto seenAt = [window](QWidget* part) {
        QWidget* seen = window->childAt(part->mapTo(window, part->rect().center()));
        return seen && (seen == part || part->isAncestorOf(seen));
    };
    if (!seenAt(widget))
        return false;
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !seenAt(button))
            return false;
    }
    return true;
}

} // namespace ZorivanLorix
