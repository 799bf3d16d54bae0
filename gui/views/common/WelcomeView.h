#pragma once
// The welcome page: four panels that lead to the main features, and below them an advertisement
// banner, hidden until a picture has been handed over. The panels only relay the click; the banner
// reports its click to the server and then opens its link in the browser.

#include <QPixmap>
#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class WelcomeView;
}

namespace ZorivanLorix {

class WelcomeView : public BaseWidget {
    Q_OBJECT
public:
    explicit WelcomeView(QWidget* parent = nullptr);
    ~WelcomeView() override;

    void setBanner(QPixmap picture, QString link);
    void setBackupButtonDisabled(bool disabled);
    QString bannerLink() const { return m_bannerLink; }

Q_SIGNALS:
    void handleBackupRestore_signal();
    void handleDownloadContent_signal();
    void handleUpdateSoftware_signal();
    void handleLorixShop_signal();

public Q_SLOTS:
    void on_shopButton_clicked();
    void on_updateButton_clicked();
    void on_downloadButton_clicked();
    void on_backupButton_clicked();
    void on_spotButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::WelcomeView> m_ui;
    QString m_bannerLink;
};

} // namespace ZorivanLorix
