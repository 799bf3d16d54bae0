#pragma once
// What the contacts import needs of the page that reports its end: a text, the caption of its one
// button, showing it, and hearing that button.

#include <QObject>
#include <QString>

namespace ZorivanLorix {

class ISyncResultPage : public QObject {
    Q_OBJECT
public:
    ~ISyncResultPage() override = default;
    virtual void setText(QString text) = 0;
    virtual void setButtonText(QString text) = 0;
    virtual void ShowView() = 0;

Q_SIGNALS:
    void returnButton_clicked();
};

} // namespace ZorivanLorix
