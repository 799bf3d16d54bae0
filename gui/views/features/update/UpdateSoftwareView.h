#pragma once
// The page that offers a software update: installed and offered version, a backup recommendation with
// the way to the backup page, an optional integrity-test note, and Return and Next. The main window
// has two: the device-software offer and the offer of a newer version of this program, which says OK
// and Quit, never recommends a backup and keeps the server's update record for the download.

#include <QString>
#include <memory>

#include "gui/core/ServerRecords.h"
#include "gui/views/common/BaseWidget.h"

namespace Ui {
class UpdateSoftwareView;
}

namespace ZorivanLorix {

class UpdateSoftwareView : public BaseWidget {
    Q_OBJECT
public:
    explicit UpdateSoftwareView(QWidget* parent = nullptr);
    ~UpdateSoftwareView() override;

    // With title, the title line names the offered version; without, it keeps what it shows.
    void setVersionInfo(const QString& installedVersion, const QString& offeredVersion, const QString& extra,
                        bool withTitle);
    void setHeaderText(const QString& text);
    void setNextButtonText(const QString& text);
    void setReturnButtonText(const QString& text);
    // Changes the note's text only: a hidden note stays hidden.
    void setIntegrityCheckText(const QString& text);
    void hideIntegrityCheckText();
    // For the rest of the run.
    void hideBackupRecommendation();
    // The backup recommendation follows the account's DISABLE_BACKUP flag at every showing.
    void show();

    void setNewVersion(const SoftwareFileInfo& version);
    SoftwareFileInfo newVersion() const;

Q_SIGNALS:
    void nextButton_clicked();
    void returnButton_clicked();
    void backupRestoreButton_clicked();

public Q_SLOTS:
    void on_nextButton_clicked();
    void on_returnButton_clicked();
    // Also the install-notes page's backup button.
    void on_backupAndRestoreButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::UpdateSoftwareView> m_ui;
    SoftwareFileInfo m_newVersion;
    // What the setters put over the form's texts (null: the form's own).
    QString m_headerText;
    QString m_nextText;
    QString m_returnText;
    bool m_recommendationHidden = false;
};

} // namespace ZorivanLorix
