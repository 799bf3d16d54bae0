#pragma once
// The header: a home button back to the welcome page and the title of the page shown.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class LorixMainHeaderView;
}

namespace ZorivanLorix {

class LorixMainHeaderView : public BaseWidget {
    Q_OBJECT
public:
    explicit LorixMainHeaderView(QWidget* parent = nullptr);
    ~LorixMainHeaderView() override;

    // The text comes translated.
    void setTitle(QString text);
    QString title() const;

Q_SIGNALS:
    void signal_GoToWelcome();

public Q_SLOTS:
    void on_homeButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::LorixMainHeaderView> m_ui;
};

} // namespace ZorivanLorix
