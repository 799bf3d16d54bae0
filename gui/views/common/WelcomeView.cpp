#include "gui/views/common/WelcomeView.h"

#include <QEvent>
#include <QIcon>

#include "gui/core/Constants.h"
#include "gui/errors/LinkOpener.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "ui_WelcomeView.h"

namespace ZorivanLorix {

WelcomeView::WelcomeView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::WelcomeView) {
    m_ui->setupUi(this);
    m_ui->spotButton->hide();
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    m_ui->spotButton->setAccessibleName(QStringLiteral("MainMenuAdvertisement"));
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::setBanner(QPixmap picture, QString link) {
    m_bannerLink = link;
    m_ui->spotButton->setPalette(QPalette(Qt::white));
    m_ui->spotButton->setIcon(QIcon(picture));
    m_ui->spotButton->show();
}

void WelcomeView::setBackupButtonDisabled(bool disabled) {
    m_ui->backupButton->setDisabled(disabled);
}

void WelcomeView::on_shopButton_clicked() {
    Q_EMIT handleLorixShop_signal();
}

void WelcomeView::on_updateButton_clicked() {
    Q_EMIT handleUpdateSoftware_signal();
}

void WelcomeView::on_downloadButton_clicked() {
    Q_EMIT handleDownloadContent_signal();
}

void WelcomeView::on_backupButton_clicked() {
    Q_EMIT handleBackupRestore_signal();
}

void WelcomeView::on_spotButton_clicked() {
    // Returns once the server has answered; the outcome does not stop the link.
    NotifyGuiEvents notification;
    notification.notifyGuiEvent(CG2040, QStringLiteral("Banner click event!"));
    // The stored link keeps its prefix, so a second click does not add another.
    if (!m_bannerLink.contains(QLatin1String("http")))
        m_bannerLink.prepend(QStringLiteral("http://"));
    // Only web addresses leave the program; an empty link ("http://") opens nothing.
    LinkOpener::open(m_bannerLink);
}

void WelcomeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix
