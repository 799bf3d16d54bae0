#pragma once
// The my-system page: the connected device's name, picture, software version and memory figures, and
// the installed maps and services on two tabs, one row each, with Delete where removal is allowed. It
// asks the delete question itself; its controller fills it and acts on the answers.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QListWidget;
class QPixmap;

namespace Ui {
class MySystemView;
}

namespace ZorivanLorix {

class IQuestionView;

class MySystemView : public BaseWidget {
    Q_OBJECT
public:
    // The question is required; it outlives the view.
    MySystemView(QWidget* parent, IQuestionView* question);
    ~MySystemView() override;

    void setLmgButtonEnabled(bool enabled);
    void clearLists();
    void setDeviceName(const QString& text);
    void setVersion(const QString& text);
    void setMemorySpace(const QString& text);
    void setFreeSpace(const QString& text);
    void setUsedSpace(const QString& text);
    // The device's picture at its own size; a null one (a picture that could not be had) takes no room.
    void setDevicePicture(const QPixmap& picture);
    // The drawn device, for a device without a picture.
    void showDrawnDevice();
    // size: the map's bytes as decimal text, shown in MB.
    void addMapEntry(const QString& name, const QString& size, bool deletable);
    // text: shown as it is.
    void addServiceEntry(const QString& name, const QString& text, bool deletable);
    void setCurrentTab(int index);

    // The size column of a map: whole hundredths of a MB, never rounded up ("1.5 MB", "0 MB").
    static QString mapSizeText(const QString& bytes);

Q_SIGNALS:
    void backButton_clicked();
    void lmgButton_clicked();

public Q_SLOTS:
    void on_backButton_clicked();
    void on_lmgButton_clicked();
    void deleteComponent_slot(QString name);

protected:
    void changeEvent(QEvent* event) override;

private:
    void addEntry(QListWidget* list, const QString& name, const QString& sizeText, bool deletable);
    void alignNameAndVersion();

    std::unique_ptr<Ui::MySystemView> m_ui;
    IQuestionView* m_question;
    QListWidget* m_mapsList;
    QListWidget* m_servicesList;
};

} // namespace ZorivanLorix
