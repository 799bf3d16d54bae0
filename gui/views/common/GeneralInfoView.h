#pragma once
// The hint beside the work area: a small icon and one text, set by the shell whenever it opens a page.

#include <QPixmap>
#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class GeneralInfoView;
}

namespace ZorivanLorix {

class GeneralInfoView : public BaseWidget {
    Q_OBJECT
public:
    explicit GeneralInfoView(QWidget* parent = nullptr);
    ~GeneralInfoView() override;

    virtual void setIcon(QPixmap pixmap);
    virtual void setText(QString text);
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::GeneralInfoView> m_ui;
};

} // namespace ZorivanLorix
