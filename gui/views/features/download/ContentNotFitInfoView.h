#pragma once
// A small message panel with a warning icon and a Return button that closes it.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class ContentNotFitInfoView;
}

namespace ZorivanLorix {

class ContentNotFitInfoView : public BaseWidget {
    Q_OBJECT
public:
    explicit ContentNotFitInfoView(QWidget* parent = nullptr);
    ~ContentNotFitInfoView() override;

public Q_SLOTS:
    void on_returnButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::ContentNotFitInfoView> m_ui;
};

} // namespace ZorivanLorix
