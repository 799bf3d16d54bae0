#pragma once
// The recorded tracks on the device: one row per track (copy to the PC, delete), the copy of a .kml file
// from the PC to the device, and Back. The delete question is asked here; everything else goes to the
// track controller through the signals.

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QListWidget;

namespace Ui {
class KmlManagerView;
}

namespace ZorivanLorix {

class IQuestionView;
class IWaitView;
class RowsInView;

class KmlManagerView : public BaseWidget {
    Q_OBJECT
public:
    // Neither view is owned.
    KmlManagerView(QWidget* parent, IQuestionView* deleteQuestion, IWaitView* waitView);
    ~KmlManagerView() override;

    // An empty caption keeps the row's own ("Copy KML file to the PC"). A row's widget is made when it
    // comes into view.
    void addKmlEntry(const QString& name, const QString& date, const QString& caption);
    // Every track (name, creation date) in order, as addKmlEntry with an empty caption adds one.
    void addKmlEntries(const QVector<QPair<QString, QString>>& tracks);
    void clearList();
    QListWidget* trackList() const;

Q_SIGNALS:
    void showWelcomeWidget_signal();
    void copyToDevice_signal();
    void callDeleteKml_signal(QString name);
    void fileSelectedForCopyToDevice(QString name);

public Q_SLOTS:
    void on_back_clicked();
    void on_copyToDevice_clicked();
    void deleteKmlClicked_slot(QString name);
    void callDeleteKml_slot(QString name);
    void hide();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeRow(int index);

    std::unique_ptr<Ui::KmlManagerView> m_ui;
    QVector<QPair<QString, QString>> m_tracks; // name, creation date
    QHash<int, QString> m_captions;            // the rows' own captions, where one was given
    RowsInView* m_rows;
    IQuestionView* m_deleteQuestion;
    IWaitView* m_waitView;
};

} // namespace ZorivanLorix
