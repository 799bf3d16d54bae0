#pragma once
// Step 2 of the device-restore wizard: the account's registrations, one row each (name, model, whether
// the device can be restored for it), and below them an optional advice title and text whose links are
// reported to the opener. A registration the server cannot restore cannot be chosen. The page is not
// modal: it reports through signals.

#include <QList>
#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/features/restore/RegistrationListEntry.h"

namespace Ui {
class ListSelectionView;
}

namespace ZorivanLorix {

class RegistrationSelectionComponentView;

class ListSelectionView : public BaseWidget {
    Q_OBJECT
public:
    explicit ListSelectionView(QWidget* parent = nullptr);
    ~ListSelectionView() override;

    void setRegistrations(const QList<RegistrationListEntry*>& entries);
    void enableNextButton();
    void setNextButtonText(const QString& text);
    void setAdviceTitle(const QString& text);
    void setAdviceText(const QString& text);

    QList<RegistrationSelectionComponentView*> rows() const { return m_rows; }

public Q_SLOTS:
    // Shows step 2 with Next off.
    void show();
    void on_backButton_clicked();
    void on_nextButton_clicked();
    void on_cancelButton_clicked();
    void SaveSelection(int index);
    void on_adviceLabel_linkActivated(QString link);

Q_SIGNALS:
    void itemSelected(int index);
    void cancelClicked();
    void backSelected();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::ListSelectionView> m_ui;
    int m_selectedIndex = 0;
    QList<RegistrationSelectionComponentView*> m_rows;
};

} // namespace ZorivanLorix
