#pragma once
// One device on the drive choice (and on the device-restore wizard's drive page): check box, name,
// drive letter and size. The drive letter is the row's key in what it reports.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class DriveSelectionComponentView;
}

namespace ZorivanLorix {

class DriveSelectionComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit DriveSelectionComponentView(int index, QWidget* parent = nullptr);
    ~DriveSelectionComponentView() override;

    void setDriveLetter(const QString& driveLetter);
    void setName(const QString& name);
    // Whole megabytes as decimal text.
    void setSize(const QString& megabytes);
    void uncheck();
    QString driveLetter() const;
    bool isChecked() const;

    bool isSelectable() override;

Q_SIGNALS:
    void selected(QString driveLetter);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_checkBox_clicked(bool checked);

private:
    std::unique_ptr<Ui::DriveSelectionComponentView> m_ui;
    QString m_driveLetter;
    QString m_megabytes;
};

} // namespace ZorivanLorix
