#pragma once
// The settings page of the work area: language and country, the temporary-files and backup folders with
// their choosers and resets, the integrity-check mode, the consent to data transmission, the question
// before exit, and a proxy group that is built but not shown. The settings controller fills and reads
// most of it by object name; the page itself handles the folder choosers, the reset buttons' states,
// the integrity-check buttons and the proxy fields. Nothing here is stored or read from the store: the
// controller hands the page the folders it compares its fields with and starts its choosers in, and
// stores on Save.

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QRadioButton;

namespace Ui {
class SettingsView;
}

namespace ZorivanLorix {

class SettingsView : public BaseWidget {
    Q_OBJECT
public:
    explicit SettingsView(QWidget* parent = nullptr);
    ~SettingsView() override;

    // The folders as the controller reads them when the page asks: the defaults a reset button returns
    // to, and the stored folders the choosers start in. One not given reads as an empty text.
    struct Folders {
        std::function<QString()> defaultTemporary;
        std::function<QString()> defaultBackup;
        std::function<QString()> storedTemporary;
        std::function<QString()> storedBackup;
    };
    void setFolders(Folders folders);

    void setTempFolderText(const QString& text);
    void setBackupFolderText(const QString& text);
    // As above, then the reset buttons follow the new text.
    void setTempFolder(const QString& text);
    void setBackupFolder(const QString& text);
    // A reset button is disabled exactly while its field holds the default folder.
    void updateResetButtons();

    // 0 always, 1 never, 2 ask: the mode of the first checked button in that order, 0 when none is.
    int integrityCheckMode() const;
    void setIntegrityCheckMode(int mode);

    void hideDataTransmission();
    void showDataTransmission();

    void setProxyHost(const QString& text);
    void setProxyPort(const QString& text);
    void setProxyUser(const QString& text);
    void setProxyPassword(const QString& text);
    // The fields' texts without white space at either end.
    QString proxyHost() const;
    QString proxyPort() const;
    QString proxyUser() const;
    QString proxyPassword() const;
    bool useSystemProxy() const;
    // True also makes the four fields read-only; false leaves them as they are.
    void setUseSystemProxy(bool useSystem);

Q_SIGNALS:
    void on_saveButton_clicked();
    void quitButtonClicked();
    // For the controller's error on a folder it cannot take; nothing of the page emits it.
    void folderContainInvalidCharacters();
    void resetTemporaryPathToDefault();
    void resetBackupPathToDefault();

public Q_SLOTS:
    void browseTempButton_clicked();
    void browseBackupButton_clicked();
    void on_quitButton_clicked();
    void hide();
    void on_resetTemporaryToDefault_clicked();
    void on_resetToBackupDefault_clicked();
    void stateChangedSystemCheck(int state);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The chooser's answer for a field: forward slashes only; nothing when cancelled or the root.
    void chooseFolder(const QString& startFolder, const std::function<void(const QString&)>& take);
    void setProxyFieldsReadOnly(bool readOnly);

    std::unique_ptr<Ui::SettingsView> m_ui;
    Folders m_folders;
    QMap<int, QRadioButton*> m_modeButtons;
};

} // namespace ZorivanLorix
