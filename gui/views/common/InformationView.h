#pragma once
// The box at the top of the side column: who is signed in and which device is connected. Compact, it
// shows the account and device buttons; expanded, the device's picture, name and memory lines and the
// safely-remove button. It only displays and relays clicks; the device's picture is given to it.

#include <QString>

#include "gui/views/common/BaseWidget.h"

class QPixmap;
class QPushButton;

namespace Ui {
class InformationView;
}

namespace ZorivanLorix {

class InformationView : public BaseWidget {
    Q_OBJECT
public:
    explicit InformationView(QWidget* parent = nullptr);
    ~InformationView() override;

    // The display name and the three size texts; the view expands.
    void showDeviceInformation(QString name, QString total, QString free, QString used);
    void setAccountButtonText(QString text);
    void setDeviceButtonText(QString text);
    // The device's picture; a null one shows the drawn device instead.
    void setDevicePicture(const QPixmap& picture);

Q_SIGNALS:
    void accountButton_clicked();
    void deviceButton_clicked();
    void removeDeviceButton_clicked();

public Q_SLOTS:
    void hideTable();
    void showTable();
    void on_eject_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setFixedSizes(int width, int height);

    QPushButton* m_accountButton = nullptr;
    QPushButton* m_deviceButton = nullptr;
    QPushButton* m_removeDeviceButton = nullptr;
    Ui::InformationView* m_ui = nullptr;
    QWidget* m_container = nullptr;
    QString m_accountText;
};

} // namespace ZorivanLorix
