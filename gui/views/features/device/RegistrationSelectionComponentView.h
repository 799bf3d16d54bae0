#pragma once
// One registration of the account on the registration choice (and on the device-restore wizard's
// registration list, which adds whether the server can restore the device): check box, name, maps
// and model. A row that cannot be chosen shows no check box and ignores presses.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class RegistrationSelectionComponentView;
}

namespace ZorivanLorix {

class RegistrationSelectionComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit RegistrationSelectionComponentView(int index, QWidget* parent = nullptr);
    ~RegistrationSelectionComponentView() override;

    void setName(const QString& name);
    // An empty text leaves the label as it is.
    void setModelText(const QString& text);
    void setMapsText(const QString& text, bool hideMaps);
    void hideDrfSupported();
    // Whether the server can restore the device; it decides whether the row can be chosen.
    void setDrfSupported(bool supported);
    void deselect();
    bool isChecked() const;

    bool isSelectable() override;

Q_SIGNALS:
    void selected(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_checkBox_clicked(bool checked);

private:
    void showDrfText();

    std::unique_ptr<Ui::RegistrationSelectionComponentView> m_ui;
    QString m_mapsText;
    QString m_modelText;
    QString m_name;
    bool m_selectable = true;
    bool m_drfShown = false;
    int m_index;
};

} // namespace ZorivanLorix
