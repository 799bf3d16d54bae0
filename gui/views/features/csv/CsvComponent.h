#pragma once
// One POI file of the POI manager's list: icon, name, number of POIs and date, with the change of its
// icon and its deletion.

#include <QPixmap>
#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class CsvComponent;
}

namespace ZorivanLorix {

class CsvComponent : public BaseWidget {
    Q_OBJECT
public:
    explicit CsvComponent(QWidget* parent);
    ~CsvComponent() override;

    void setName(const QString& name);
    void setExtension(const QString& extension);
    void setDate(const QString& date);
    void setIcon(const QPixmap& icon);
    void setPoiCount(const QString& count);
    QString name() const { return m_name; }
    bool isSelectable() override { return true; }

Q_SIGNALS:
    void changeIcon(QString nameWithExtension);
    void deleteFile(QString baseName);

public Q_SLOTS:
    void on_changeButton_clicked();
    void on_deleteButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showPoiCount();

    std::unique_ptr<Ui::CsvComponent> m_ui;
    QString m_name;
    QString m_extension;
    QString m_poiCount;
};

} // namespace ZorivanLorix
