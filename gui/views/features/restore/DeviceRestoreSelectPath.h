#pragma once
// Step 1 of the device-restore wizard: the connected devices, one row each (check box, name, drive
// letter, size), from which the user picks the device to restore; a row shows the server's restore or
// general name of its device where the record has one. The page is not modal: it reports through signals.

#include <QList>
#include <QString>
#include <memory>

#include "gui/core/DeviceRecords.h"
#include "gui/views/common/BaseWidget.h"

namespace Ui {
class DeviceRestoreSelectPath;
}

namespace ZorivanLorix {

class DriveSelectionComponentView;

class DeviceRestoreSelectPath : public BaseWidget {
    Q_OBJECT
public:
    explicit DeviceRestoreSelectPath(QWidget* parent = nullptr);
    ~DeviceRestoreSelectPath() override;

    void setText(const QString& text);
    void setDrives(const DeviceRecordList& devices);

    // The rows as shown, for whoever looks at the page.
    QList<DriveSelectionComponentView*> rows() const { return m_rows; }

public Q_SLOTS:
    // Shows step 1 with Next off and no row ticked.
    void show();
    void itemSelected(QString driveLetter);
    void on_nextButton_clicked();
    void on_cancelButton_clicked();
    void on_backButton_clicked();

Q_SIGNALS:
    void nextClicked(QString& driveLetter);
    void cancelClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void addDriveRow(const GETINFORESPONSEFORDRIVE_T& device, int index);

    std::unique_ptr<Ui::DeviceRestoreSelectPath> m_ui;
    QString m_selectedDriveLetter;
    QList<DriveSelectionComponentView*> m_rows;
};

} // namespace ZorivanLorix
