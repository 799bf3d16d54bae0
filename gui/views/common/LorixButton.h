#pragma once
// The push button of the whole GUI: pointing-hand cursor, every press in the action log.

#include <QPushButton>

namespace ZorivanLorix {

class LorixButton : public QPushButton {
    Q_OBJECT
public:
    explicit LorixButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace ZorivanLorix
