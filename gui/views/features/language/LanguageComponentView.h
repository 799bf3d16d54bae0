#pragma once
// One language on the first start's language list: its flag and its name in its own language. A press
// anywhere on it chooses the language.

#include <QPixmap>
#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class LanguageComponentView;
}

namespace ZorivanLorix {

class LanguageComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit LanguageComponentView(QWidget* parent = nullptr);
    ~LanguageComponentView() override;

    void setIcon(const QPixmap& flag);
    // The name shown is also the one the press reports and the action log names.
    void setText(const QString& name);
    QString text() const;

    bool isSelectable() override;

Q_SIGNALS:
    void mousePressed(QString name);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::LanguageComponentView> m_ui;
};

} // namespace ZorivanLorix
