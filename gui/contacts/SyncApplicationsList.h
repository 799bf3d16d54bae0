#pragma once
// First page of the contacts import: the user picks the source and, for a source that needs an
// account, types e-mail address and password. The page writes the choice into the wizard's model.

#include <QString>
#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>

#include "gui/contacts/models/SyncDataModel.h"
#include "gui/views/common/AbstractView.h"

namespace Ui {
class SyncApplicationsList;
}

namespace ZorivanLorix {

class SyncApplicationComponent;

class SyncApplicationsList : public AbstractView {
    Q_OBJECT
public:
    explicit SyncApplicationsList(QWidget* parent = nullptr);
    ~SyncApplicationsList() override;

    void setModel(boost::shared_ptr<Model> model) override;
    boost::shared_ptr<Model> getModel() override;

    // The row of a source (null for an unknown id).
    SyncApplicationComponent* row(int id) const;
    bool isNextEnabled() const;

public Q_SLOTS:
    void on_next_clicked();
    void on_cancel_clicked();
    void SaveSelectedComponent(SyncApplication& application, QString email, QString password);
    void EmailPasswordChanged(QString email, QString password);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillList();

    std::unique_ptr<Ui::SyncApplicationsList> m_ui;
    boost::shared_ptr<SyncDataModel> m_model;
    std::map<int, SyncApplicationComponent*> m_rows;
};

} // namespace ZorivanLorix
