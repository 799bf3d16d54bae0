#pragma once
// One track of the recorded-tracks list: its name and date, Delete (asked by the owning list) and the
// copy of the track to the PC. The list, its owner and parent, connects both: the row knows nothing of it.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class KmlComponentView;
}

namespace ZorivanLorix {

class KmlComponentView : public BaseWidget {
    Q_OBJECT
public:
    explicit KmlComponentView(QWidget* owner);
    ~KmlComponentView() override;

    void setName(const QString& name);
    void setDate(const QString& date);
    void setCopyButtonText(const QString& caption);
    QString name() const { return m_name; }
    bool isSelectable() override { return true; }

Q_SIGNALS:
    void deleteButton_signal(QString name);
    void setKmlFileNameForCopy_signal(QString name);

public Q_SLOTS:
    void on_deleteButton_clicked();
    void on_copyKMLButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::KmlComponentView> m_ui;
    QString m_name;
};

} // namespace ZorivanLorix
