#pragma once
// A web page's own question (its alert, confirm or prompt) as a dialog of the window: the title and the
// text it is given, shown as plain text whose lines break as a server's notes do (between words, inside
// one only where it does not fit a line: NotesLayout), a field for a prompt's answer, and, when asked to,
// a box with which the user stops the page's further dialogs. What is shown and when is the caller's;
// the dialog shows and returns the user's answer. It writes the page log's line as the views do.

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QShowEvent;
class QTextEdit;

namespace ZorivanLorix {

class PageDialogView : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Alert, Confirm, Prompt };
    struct Answer {
        bool accepted = false; // OK; an alert's is the only answer it has
        QString text;          // a prompt's answer
        bool stop = false;     // the user stopped the page's further dialogs
    };

    // A dialog of the parent's window, modal to it.
    explicit PageDialogView(QWidget* parent);
    ~PageDialogView() override;

    // Shows the question and returns once the user answered it.
    Answer ask(Kind kind, const QString& title, const QString& text, const QString& defaultText,
               bool offerStop);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitText();

    QTextEdit* m_text;
    QLineEdit* m_input;
    QCheckBox* m_stop;
    QDialogButtonBox* m_buttons;
};

} // namespace ZorivanLorix
