#pragma once
// The box at the top of the side column: who is signed in and which device is connected. Compact, it
// shows the account and device buttons; expanded, the device's picture, name and memory lines and the
// safely-remove button. It only displays and relays clicks; the picture comes over the network.

#include <QString>

#include "gui/views/common/BaseWidget.h"

class QPushButton;

namespace Ui {
class InformationView;
}

namespace ZorivanLorix {

class PixmapFromUrlService;

class InformationView : public BaseWidget {
    Q_OBJECT
public:
    explicit InformationView(QWidget* parent = nullptr);
    ~InformationView() override;

    // The display name and the three size texts; the view expands.
    void showDeviceInformation(QString name, QString total, QString free, QString used);
    void setAccountButtonText(QString text);
    void setDeviceButtonText(QString text);
    // Fetches the device's picture; an empty address clears it. A request still running is dropped.
    void requestDeviceIcon(QString url);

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
    void showPicture();

    QPushButton* m_accountButton = nullptr;
    QPushButton* m_deviceButton = nullptr;
    QPushButton* m_removeDeviceButton = nullptr;
    Ui::InformationView* m_ui = nullptr;
    QWidget* m_container = nullptr;
    PixmapFromUrlService* m_picture; // a child
    QString m_accountText;
};

} // namespace ZorivanLorix
