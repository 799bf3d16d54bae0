#pragma once
// The page at the end of a contacts import: the outcome's text and one button that leaves it. A child
// of the work area, hidden until shown.

#include <QPointer>

#include "gui/contacts/ISyncResultPage.h"
#include "gui/views/common/BaseWidget.h"

class QLabel;
class QPushButton;

namespace ZorivanLorix {

class SyncResultPageView : public BaseWidget {
    Q_OBJECT
public:
    explicit SyncResultPageView(QWidget* parent = nullptr);
    QLabel* text;
    QPushButton* button;
};

class SyncResultPage : public ISyncResultPage {
    Q_OBJECT
public:
    explicit SyncResultPage(QWidget* parent);
    ~SyncResultPage() override;

    void setText(QString text) override;
    void setButtonText(QString text) override;
    void ShowView() override;
    QString text() const;

private:
    // The work area deletes the page when it goes first.
    QPointer<SyncResultPageView> m_view;
};

} // namespace ZorivanLorix
