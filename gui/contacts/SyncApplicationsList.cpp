/*
 * Lists the contact sources and lets the user go on once the picked one has what it needs.
 * setModel builds one row per source; the rows' signals then write the pick and the account data
 * straight into the shared model and switch Next on or off. Next and Cancel end the page with
 * their result, and the caller reads the choice back through getModel.
 */
#include "gui/contacts/SyncApplicationsList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListWidgetItem>

#include "gui/contacts/SyncApplicationComponent.h"
#include "gui/contacts/ui_SyncApplicationsList.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

SyncApplicationsList::SyncApplicationsList(QWidget* parent)
    : AbstractView(parent), m_ui(new Ui::SyncApplicationsList) {
    m_ui->setupUi(this);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

SyncApplicationsList::~SyncApplicationsList() {
    abort();
}

// The model must be a SyncDataModel, as the cast does not check it. fillList adds rows and removes
// none, so a page takes its model once.
void SyncApplicationsList::setModel(boost::shared_ptr<Model> model) {
    m_model = boost::static_pointer_cast<SyncDataModel>(model);
    fillList();
}

boost::shared_ptr<Model> SyncApplicationsList::getModel() {
    return m_model;
}

SyncApplicationComponent* SyncApplicationsList::row(int id) const {
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second;
}

bool SyncApplicationsList::isNextEnabled() const {
    return m_ui->next->isEnabled();
}

void SyncApplicationsList::fillList() {
    m_ui->descriptionLabel->setText(QCoreApplication::translate(
        "ZorivanLorix::SyncApplicationsList",
        "1782||Import in 3 easy steps all of your contacts on your ZORIVAN device.\n\n1. Select source of "
        "your "
        "data\n2. Confirmation of the datas\n3. Transfer\n\nSo let's go to step 1: Please select one of the "
        "following sources"));
    if (!m_model)
        return;
    for (const SyncApplication& application : m_model->applications) {
        QListWidgetItem* item = new QListWidgetItem;
        item->setSizeHint(QSize(597, 30));
        m_ui->listWidget->addItem(item);
        SyncApplicationComponent* component = new SyncApplicationComponent(application, this);
        m_ui->listWidget->setItemWidget(item, component);
        // The map serves to find rows by source id; the list widget owns them through
        // setItemWidget.
        m_rows[application.id] = component;
        connect(component, &SyncApplicationComponent::ComponentSelected, this,
                &SyncApplicationsList::SaveSelectedComponent);
        connect(component, &SyncApplicationComponent::EmailPasswordChanged, this,
                &SyncApplicationsList::EmailPasswordChanged);
    }
}

void SyncApplicationsList::on_next_clicked() {
    finish(ViewResultNext);
}

void SyncApplicationsList::on_cancel_clicked() {
    finish(ViewResultCancel);
}

void SyncApplicationsList::SaveSelectedComponent(SyncApplication& application, QString email,
                                                 QString password) {
    // Makes the check boxes exclusive. Rows are told apart by source id, so ids must differ
    // between sources.
    for (const SyncApplication& other : m_model->applications) {
        if (other.id != application.id) {
            if (SyncApplicationComponent* component = row(other.id))
                component->deselect();
        }
    }
    m_model->selectedApplication = application.id;
    // The pick is already stored here, but without a full account Next goes off and the model
    // keeps its former e-mail and password.
    if (application.needsAccount && (email.isEmpty() || password.isEmpty())) {
        m_ui->next->setEnabled(false);
        return;
    }
    m_ui->next->setEnabled(true);
    m_model->email = email;
    m_model->password = password;
}

// Runs while the user types in the picked row, the one row whose edits are visible: emptying
// either field turns Next off at once, and the model is written only with both filled.
void SyncApplicationsList::EmailPasswordChanged(QString email, QString password) {
    if (email.isEmpty() || password.isEmpty()) {
        m_ui->next->setEnabled(false);
        return;
    }
    m_ui->next->setEnabled(true);
    m_model->email = email;
    m_model->password = password;
}

void SyncApplicationsList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    AbstractView::changeEvent(event);
}

} // namespace ZorivanLorix
