#pragma once
// The base of every view, page and panel: lets the style sheet paint it and writes the user's clicks on
// selectable rows and the appearance of named widgets to the action log. It declares no meta-object
// of its own, so a plain BaseWidget reports QWidget's class name.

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
};

// The page log: a page whose accessible name is not its qualified class name calls this when it is
// shown, so the log names it by class like every other page ("ZorivanLorix::SettingsView shown").
void logPageShown(const QWidget& page);

} // namespace ZorivanLorix
