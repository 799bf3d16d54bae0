#pragma once
// The login dialog: e-mail, password and the save option, and the choice between logging in and the
// three account pages. It only collects the input; the login controller acts on it.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/views/common/AbstractView.h"
#include "gui/views/features/login/LoginModel.h"

namespace Ui {
class LoginView;
}

namespace ZorivanLorix {

class LoginView : public AbstractView {
    Q_OBJECT
public:
    explicit LoginView(QWidget* parent = nullptr);
    ~LoginView() override;

    void setModel(boost::shared_ptr<Model> model) override;
    boost::shared_ptr<Model> getModel() override;

    // The account-problems hint below the form, with its help link.
    static QString problemsText();

protected:
    void showView() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void on_nextButton_clicked();
    void on_quitButton_clicked();
    void on_emailEdit_textChanged();
    void on_passwordEdit_textChanged();
    void on_yesRadio_toggled(bool checked);

private:
    void applyNextRule();

    std::unique_ptr<Ui::LoginView> m_ui;
};

} // namespace ZorivanLorix
