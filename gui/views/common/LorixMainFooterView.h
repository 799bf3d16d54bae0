#pragma once
// The footer: the copyright notice as a flat button that opens the about view.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class LorixMainFooterView;
}

namespace ZorivanLorix {

class LorixMainFooterView : public BaseWidget {
    Q_OBJECT
public:
    explicit LorixMainFooterView(QWidget* parent = nullptr);
    ~LorixMainFooterView() override;

Q_SIGNALS:
    void copyrightClick();

public Q_SLOTS:
    void on_copyrightButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::LorixMainFooterView> m_ui;
};

} // namespace ZorivanLorix
