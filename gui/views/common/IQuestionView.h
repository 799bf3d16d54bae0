#pragma once
// The yes-or-no question page as the pages and controllers that ask through it see it: a question, two
// captions and the argument that OK hands on. Its widget emits callBackupOperation_signal(QString) with
// that argument on OK (and stays shown: the receiver hides it) and cancelButton_clicked() on Cancel
// (after hiding itself).

#include <QString>

namespace ZorivanLorix {

class DeleteBackupView;

class IQuestionView {
public:
    virtual ~IQuestionView() = default;
    virtual void setQuestionText(const QString& text) = 0;
    virtual void setOkButtonText(const QString& caption) = 0;
    virtual void setCancelButtonText(const QString& caption) = 0;
    virtual void setOperationArgument(const QString& argument) = 0;
    // The page itself: shown, raised and hidden by its owner, and the sender of the two signals, typed so
    // that its receivers are connected to them by member pointer.
    virtual DeleteBackupView* questionWidget() = 0;
};

} // namespace ZorivanLorix
