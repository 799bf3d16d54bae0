#pragma once
// The page of the chosen download before its installation: step title, item name with the full
// description as tooltip, version, size, licence or release text, the integrity-test note and the
// recommendation to make a backup first. Back returns to the page before, Next goes on under the wait
// view.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class SelectDownloadView;
}

namespace ZorivanLorix {

class ProgressView;
class WaitView;

class SelectDownloadView : public BaseWidget {
    Q_OBJECT
public:
    SelectDownloadView(QWidget* parent, ProgressView* progressView, WaitView* waitView);
    ~SelectDownloadView() override;

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setVersion(const QString& version);
    void setSize(const QString& size);
    void setMoreInfoText(const QString& text);
    // An empty text leaves no empty box on the page.
    void setLicenseText(const QString& text);
    void showIntegrityCheckMessage(const QString& text);
    void hideBackupRecommendation();
    // The backup recommendation follows the account's DISABLE_BACKUP flag at every showing.
    void show();
    // Ready for the next use: no integrity note, the recommendation back.
    void hide();

Q_SIGNALS:
    void backupAndRestore_signal();
    void selectDownloadBack_signal();
    void selectDownloadNext_signal();

public Q_SLOTS:
    void on_back_clicked();
    void on_next_clicked();
    void on_bacRes_clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::SelectDownloadView> m_ui;
    QString m_moreInfoText;
    ProgressView* m_progressView;
    WaitView* m_waitView;
};

} // namespace ZorivanLorix
