#pragma once
// The base of every view, page and panel: lets the style sheet paint it and writes the user's clicks on
// selectable rows and the appearance of named widgets to the action log. It declares no meta-object
// of its own, so a plain BaseWidget reports QWidget's class name.
//
// It also keeps the page log: every screen (page, dialog, pop-up, overlay) writes "<qualified class
// name> shown" when it appears, so that end-to-end runs know where the program stands without each
// view having to remember it. Where the action log's line already says exactly that (the accessible
// name is the class name), it is not written twice.

#include <QWidget>

namespace ZorivanLorix {

class BaseWidget : public QWidget {
public:
    explicit BaseWidget(QWidget* parent = nullptr);
    ~BaseWidget() override = default;

    // Whether a press on the widget is logged: list rows say yes.
    virtual bool isSelectable();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // For the panels of the main window and the styled pieces of the forms: parts of a screen, which
    // the page log leaves out. List rows need not call it; they are recognised as rows.
    void leaveOutOfPageLog();

private:
    bool isScreen();

    bool m_leftOutOfPageLog = false;
};

// The page log's lines of a widget that appears, for BaseWidget and the screens that cannot be one (a
// dialog, a tab page): "<accessible name> shown", and, for a screen whose class name differs from that
// name, "<qualified class name> shown". Written at the detailed log level only.
void writePageLog(const QWidget& widget, bool screen);

} // namespace ZorivanLorix
