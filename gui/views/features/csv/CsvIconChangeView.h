#pragma once
// The choice of a POI file's icon on the device: a new picture from the PC, the default icon, or (when
// offered) Cancel. The POI controller hides it and acts on the choice.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class CsvIconChangeView;
}

namespace ZorivanLorix {

class CsvIconChangeView : public BaseWidget {
    Q_OBJECT
public:
    explicit CsvIconChangeView(QWidget* parent);
    ~CsvIconChangeView() override;

    // A file copied without an icon must get one: no way out but the two choices.
    void hideCancelButton();
    void showCancelButton();

Q_SIGNALS:
    void newIconSelected();
    void defaultIconSelected();
    void cancelPressed();

public Q_SLOTS:
    void on_newIconButton_clicked();
    void on_defaultIconButton_clicked();
    void on_cancelButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::CsvIconChangeView> m_ui;
};

} // namespace ZorivanLorix
