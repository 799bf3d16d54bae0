#pragma once
// Second page of the contacts import: which source was used, with which account, and how many contacts
// can go to the device. Next starts the transfer, Back returns to the source list, Cancel ends.

#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/contacts/models/SyncDataModel.h"
#include "gui/views/common/AbstractView.h"

namespace Ui {
class SyncConfirmationView;
}

namespace ZorivanLorix {

class SyncConfirmationView : public AbstractView {
    Q_OBJECT
public:
    explicit SyncConfirmationView(QWidget* parent = nullptr);
    ~SyncConfirmationView() override;

    void setModel(boost::shared_ptr<Model> model) override;
    boost::shared_ptr<Model> getModel() override;

    // The template in normal weight with every placeholder replaced by the value in bold. The value is
    // inserted as it is: callers escape outside texts first.
    static QString formatLabel(QString labelTemplate, const QString& value, const QString& placeholder);

public Q_SLOTS:
    void on_next_clicked();
    void on_back_clicked();
    void on_cancel_clicked();

private:
    void fillTexts();

    std::unique_ptr<Ui::SyncConfirmationView> m_ui;
    boost::shared_ptr<SyncDataModel> m_model;
    QString m_validContactsTemplate;
    QString m_emailTemplate;
    QString m_textTemplate;
    QString m_userNameTemplate;
};

} // namespace ZorivanLorix
