#pragma once
// The POI manager's page: the POI files on the device (icon, name, number of POIs, date; change of the
// icon, delete), the copy of a POI file to the device, and Back. The POI controller fills it and acts
// on its signals.

#include <QVector>
#include <memory>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvFileEntry.h"

class QListWidget;

namespace Ui {
class CsvMainView;
}

namespace ZorivanLorix {

class RowsInView;

class CsvMainView : public BaseWidget {
    Q_OBJECT
public:
    explicit CsvMainView(QWidget* parent);
    ~CsvMainView() override;

    // The entry's icon is asked for (iconWanted) when its row comes into view.
    void addFileEntry(const CsvFileEntry& entry);
    // Every entry in order, as addFileEntry adds one.
    void addFileEntries(const QVector<CsvFileEntry>& entries);
    void clearList();
    QListWidget* fileList() const;

Q_SIGNALS:
    void copyToDeviceSelected();
    void csvMainViewHidden();
    void updateIconSelected(QString nameWithExtension);
    void deleteFileSelected(QString baseName);
    // The row's icon, the device's file at that drive path, is for the controller to give it.
    void iconWanted(ZorivanLorix::CsvComponent* row, QString drivePath);

public Q_SLOTS:
    void on_copyButton_clicked();
    void on_backButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeRow(int index);

    std::unique_ptr<Ui::CsvMainView> m_ui;
    QVector<CsvFileEntry> m_files;
    RowsInView* m_rows;
};

} // namespace ZorivanLorix
