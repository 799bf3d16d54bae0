#pragma once
// One row of the my-system lists: a map or service with its size or version and, where the device
// allows its removal, an enabled Delete button.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class MySystemComponentView;
}

namespace ZorivanLorix {

class MySystemComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit MySystemComponentView(QWidget* parent = nullptr);
    ~MySystemComponentView() override;

    void setName(const QString& name);
    void setSize(const QString& text);
    void setDeletable(bool deletable);
    QString name() const { return m_name; }
    bool isSelectable() override { return true; }

Q_SIGNALS:
    void uninstallComponent_signal(QString name);

public Q_SLOTS:
    void on_deleteButton_clicked();

private:
    std::unique_ptr<Ui::MySystemComponentView> m_ui;
    QString m_name;
    bool m_deletable = false;
};

} // namespace ZorivanLorix
