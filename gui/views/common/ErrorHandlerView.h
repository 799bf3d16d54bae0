#pragma once
// The one dialog of every error, notice and question of the error catalogue: headline, description,
// solution, an optional link, the kind's icon and the model's buttons. It carries no text of its own.

#include <QLabel>
#include <QPushButton>
#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>

#include "gui/errors/ErrorModel.h"
#include "gui/views/common/AbstractView.h"

namespace Ui {
class ErrorHandlerView;
}

namespace ZorivanLorix {

class ErrorHandlerView : public AbstractView {
    Q_OBJECT
public:
    explicit ErrorHandlerView(QWidget* parent = nullptr);
    ~ErrorHandlerView() override;

    void setModel(boost::shared_ptr<Model> model) override;

    // Gives a word too wide for the label (from one space to the next) lines of its own that fit, each
    // ended by a line break: before the word, inside it at its own places to break or between two
    // characters (grapheme clusters), never inside one, and after it unless the rest of its paragraph
    // fits beside its last line. A value's isolate broken there is ended and begun again around the break.
    static void wrapLongWords(const QLabel& label, QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showView() override;

private Q_SLOTS:
    void on_ok_clicked();
    void on_next_clicked();
    void on_retry_clicked();
    void on_quit_clicked();
    void on_cancel_clicked();
    void on_back_clicked();
    void on_report_clicked();

private:
    void fillFromModel();
    void hideAllButtons();

    std::unique_ptr<Ui::ErrorHandlerView> m_ui;
    boost::shared_ptr<ErrorModel> m_model;
    std::map<int, QPushButton*> m_buttons;
    std::map<int, QLabel*> m_icons;
};

} // namespace ZorivanLorix
