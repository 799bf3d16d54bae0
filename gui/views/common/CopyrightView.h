#pragma once
// The about box over the whole window: product name, version line, copyright line, the maker's web
// site and OK. The about-box controller fills the two lines ("versionText", "copyrightText") and shows
// it; OK hides it and tells the controller.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class CopyrightView;
}

namespace ZorivanLorix {

class CopyrightView : public BaseWidget {
    Q_OBJECT
public:
    explicit CopyrightView(QWidget* parent = nullptr);
    ~CopyrightView() override;

    // In place of QWidget's, for the controller.
    void show();

Q_SIGNALS:
    void returnClicked_signal();
    void shown();

public Q_SLOTS:
    void on_returnButton_clicked();
    void on_siteButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::CopyrightView> m_ui;
};

} // namespace ZorivanLorix
