#pragma once
// The feedback form of the work area: name, e-mail address, the system and device the program fills
// in, a problem type and a comment of at most 512 characters. The feedback controller fills, reads and
// sends it (it finds the fields by name); the form itself only keeps the comment short and tells which
// way the user left.

#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class FeedBackView;
}

namespace ZorivanLorix {

class WaitView;

class FeedBackView : public BaseWidget {
    Q_OBJECT
public:
    // The longest comment, in UTF-16 code units.
    static constexpr int kMaximumCommentLength = 512;

    FeedBackView(QWidget* parent, WaitView* waitView);
    ~FeedBackView() override;

    // The form belongs to the first-start sequence: its end goes on with the start.
    bool openedAtStart = false;

Q_SIGNALS:
    void signal_sendFeedback(bool openedAtStart);
    void signal_FeedbackFinished();
    void signal_showFirstPage();

public Q_SLOTS:
    void on_returnButton_clicked();
    void on_sendButton_clicked();
    void handleTextChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::FeedBackView> m_ui;
    WaitView* m_waitView;
};

} // namespace ZorivanLorix
