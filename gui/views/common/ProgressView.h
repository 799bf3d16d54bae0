#pragma once
// The page the work area shows while a back-end command that reports progress runs. The progress
// monitor fills and shows it; the page never shows or hides itself and only reports the cancel press.

#include <memory>

#include "gui/core/IProgressView.h"
#include "gui/views/common/BaseWidget.h"

namespace Ui {
class ProgressView;
}

namespace ZorivanLorix {

class ProgressView : public BaseWidget, public IProgressView {
    Q_OBJECT
public:
    explicit ProgressView(QWidget* parent = nullptr);
    ~ProgressView() override;

    void setTitle(const QString& text) override;
    void setOverallProgress(int value) override;
    void setCurrentProgress(int value) override;
    void showDownloadSpeed(const QString& text) override;
    void showTimeRemaining(const QString& text) override;
    void showAmount(const QString& text) override;
    void hideTransferDetails() override;
    void hideTimeRemaining() override;
    void showMoreInfo(const QString& text) override;
    void hideMoreInfo() override;
    void showStep(int number, const QString& text) override;
    void hideSteps() override;
    void setCancelButtonDisabled(bool disabled) override;
    void raiseAndShowView() override;
    void hideView() override;
    QMetaObject::Connection connectCancel(QObject* receiver, std::function<void()> cancel) override;

Q_SIGNALS:
    void cancelButtonPressed_signal();

private Q_SLOTS:
    void on_cancelButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::ProgressView> m_ui;
};

} // namespace ZorivanLorix
