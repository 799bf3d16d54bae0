#pragma once
// The check box of the whole GUI: every press in the action log.

#include <QCheckBox>

namespace ZorivanLorix {

class LorixCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit LorixCheckBox(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace ZorivanLorix
