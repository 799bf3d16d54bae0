#pragma once
// The progress page and the wait overlay for runs that only follow a back end (the monitor with the
// real back end, the stall bench): they draw nothing, keep the step lines and bar values, and have no
// cancel button.

#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <functional>

#include "gui/core/IProgressView.h"
#include "gui/core/IWaitView.h"

namespace ZorivanLorix {

class QuietProgressView : public IProgressView {
public:
    QStringList steps;
    QList<int> overall;
    void setTitle(const QString&) override {}
    void setOverallProgress(int value) override { overall << value; }
    void setCurrentProgress(int) override {}
    void showDownloadSpeed(const QString&) override {}
    void showTimeRemaining(const QString&) override {}
    void showAmount(const QString&) override {}
    void hideTransferDetails() override {}
    void hideTimeRemaining() override {}
    void showMoreInfo(const QString&) override {}
    void hideMoreInfo() override {}
    void showStep(int number, const QString& text) override {
        steps << QStringLiteral("%1 %2").arg(number).arg(text);
    }
    void hideSteps() override { steps.clear(); }
    void setCancelButtonDisabled(bool) override {}
    void raiseAndShowView() override {}
    void hideView() override {}
    QMetaObject::Connection connectCancel(QObject*, std::function<void()>) override { return {}; }
};

class QuietWaitView : public IWaitView {
public:
    void setAdditionalInfo(const QString&) override {}
    void raiseView() override {}
    void showView() override {}
    void hideView() override {}
    void setClosing(bool) override {}
};

} // namespace ZorivanLorix
