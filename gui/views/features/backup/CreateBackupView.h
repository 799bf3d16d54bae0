#pragma once
// The page on which the user confirms or types the name of a new backup. Next stays off while the
// name is blank, holds a character that a folder name may not carry, or is longer than the backup's
// folder can hold, which the page then says.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class CreateBackupView;
}

namespace ZorivanLorix {

class CreateBackupView : public BaseWidget {
    Q_OBJECT
public:
    explicit CreateBackupView(QWidget* parent = nullptr);
    ~CreateBackupView() override;

    void setName(const QString& name);
    // Without leading and trailing white space.
    QString getName() const;
    static bool containsIllegalCharacter(const QString& text);

Q_SIGNALS:
    void createBackup(QString name);

public Q_SLOTS:
    void on_nextButton_clicked();
    void on_quitButton_clicked();
    void on_backupNameLineEdit_textChanged(QString text);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::CreateBackupView> m_ui;
};

} // namespace ZorivanLorix
