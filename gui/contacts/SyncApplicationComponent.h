#pragma once
// One row of the contact source list: a check box with the source's name and, for a source that needs
// an account, the e-mail and password edits with grey placeholders (a placeholder counts as empty).

#include <QString>
#include <memory>

#include "gui/contacts/models/SyncApplication.h"
#include "gui/views/common/BaseWidget.h"

namespace Ui {
class SyncApplicationComponent;
}

namespace ZorivanLorix {

class SyncApplicationComponent : public BaseWidget {
    Q_OBJECT
public:
    SyncApplicationComponent(const SyncApplication& application, QWidget* parent = nullptr);
    ~SyncApplicationComponent() override;

    void deselect();
    bool isSelectable() override;
    bool isChecked() const;

Q_SIGNALS:
    void ComponentSelected(SyncApplication& application, QString email, QString password);
    void EmailPasswordChanged(QString email, QString password);

public Q_SLOTS:
    void on_checkBox_clicked();
    void on_emailEdit_textChanged();
    void on_lineEdit_textChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grey placeholder of an empty edit without focus, taken away when the edit gets the focus.
    void updatePlaceholders();

    std::unique_ptr<Ui::SyncApplicationComponent> m_ui;
    QString m_emailPlaceholder;
    QString m_passwordPlaceholder;
    SyncApplication m_application;
    bool m_emailShowsPlaceholder = false;
    bool m_passwordShowsPlaceholder = false;
};

} // namespace ZorivanLorix
