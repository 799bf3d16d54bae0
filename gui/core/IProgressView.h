#pragma once
// What the progress monitor drives of the progress page. The page lives with the widgets; the monitor
// sits below them and reaches it only through this interface.

#include <QMetaObject>
#include <QString>
#include <functional>

class QObject;

namespace ZorivanLorix {

class IProgressView {
public:
    virtual ~IProgressView() = default;

    virtual void setTitle(const QString& text) = 0;
    // Values outside 0 to 100 are ignored.
    virtual void setOverallProgress(int value) = 0;
    virtual void setCurrentProgress(int value) = 0;
    virtual void showDownloadSpeed(const QString& text) = 0;
    virtual void showTimeRemaining(const QString& text) = 0;
    virtual void showAmount(const QString& text) = 0;
    virtual void hideTransferDetails() = 0;
    virtual void hideTimeRemaining() = 0;
    virtual void showMoreInfo(const QString& text) = 0;
    virtual void hideMoreInfo() = 0;
    // Rows 1 to 5; other numbers are ignored.
    virtual void showStep(int number, const QString& text) = 0;
    virtual void hideSteps() = 0;
    virtual void setCancelButtonDisabled(bool disabled) = 0;
    // Above its sibling pages and visible / hidden as a whole.
    virtual void raiseAndShowView() = 0;
    virtual void hideView() = 0;
    // Runs cancel on every cancelButtonPressed_signal() of the page, until the connection is cut or the
    // receiver goes; an empty connection for a page without a cancel button.
    virtual QMetaObject::Connection connectCancel(QObject* receiver, std::function<void()> cancel) = 0;
};

} // namespace ZorivanLorix
