#pragma once
// One optional package on the product group page: a check box, the package's name and size, and its
// description as a tooltip.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class ProductGroupComponentView;
}

namespace ZorivanLorix {

class ProductGroupComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit ProductGroupComponentView(QWidget* parent = nullptr);
    ~ProductGroupComponentView() override;

    void setName(const QString& name);
    QString name() const;
    void setSize(const QString& size);
    void setChecked(bool checked);
    bool isChecked() const;
    // The server's text without its "[BR]" marks, wrapped; an empty text keeps the tooltip.
    void setDescription(const QString& description);
    QString tooltipText() const { return m_tooltip; }

Q_SIGNALS:
    void checkBoxStateChangeSignal(const ZorivanLorix::ProductGroupComponentView* row, int state);

public Q_SLOTS:
    void checkBoxStateChangeSlot(int state);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::ProductGroupComponentView> m_ui;
    QString m_tooltip;
};

} // namespace ZorivanLorix
