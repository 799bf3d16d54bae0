#include "gui/views/common/InformationView.h"

#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QUrl>

#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/server/ReplyLimits.h"
#include "gui/views/common/ui_InformationView.h"

namespace ZorivanLorix {

namespace {
const int kCompactHeight = 72;
const int kExpandedHeight = 158;
const int kWidth = 294;
const int kPictureStallMs = 60000;
} // namespace

InformationView::InformationView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::InformationView), m_container(parent) {
    m_ui->setupUi(this);
    leaveOutOfPageLog();
    m_accountButton = m_ui->accountButton;
    m_deviceButton = m_ui->deviceButton;
    m_removeDeviceButton = m_ui->removeDeviceButton;
    connect(m_accountButton, &QPushButton::clicked, this, &InformationView::accountButton_clicked);
    connect(m_deviceButton, &QPushButton::clicked, this, &InformationView::deviceButton_clicked);
    connect(m_removeDeviceButton, &QPushButton::clicked, this, &InformationView::removeDeviceButton_clicked);
    // Names and sizes come from devices and the server: never read them as markup.
    for (QLabel* label : {m_ui->label_4, m_ui->label_6, m_ui->label_8, m_ui->label_10})
        label->setTextFormat(Qt::PlainText);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &InformationView::pictureStalled);
    hideTable();
}

InformationView::~InformationView() {
    dropRunningRequest();
    delete m_network;
    delete m_ui;
}

void InformationView::setFixedSizes(int width, int height) {
    setFixedSize(width, height);
    if (m_container)
        m_container->setFixedSize(width, height);
}

void InformationView::hideTable() {
    setFixedSizes(kWidth, kCompactHeight);
    m_ui->deviceInfoToHide->hide();
    m_ui->eject->hide();
    m_deviceButton->show();
}

void InformationView::showTable() {
    setFixedSizes(kWidth, kExpandedHeight);
    m_ui->deviceInfoToHide->show();
    m_deviceButton->hide();
    m_ui->eject->show();
}

void InformationView::showDeviceInformation(QString name, QString total, QString free, QString used) {
    m_ui->label_4->setText(name);
    m_ui->label_6->setText(total);
    m_ui->label_10->setText(free);
    m_ui->label_8->setText(used);
    showTable();
}

void InformationView::setAccountButtonText(QString text) {
    m_accountText = text;
    m_accountButton->setText(text);
}

void InformationView::setDeviceButtonText(QString text) {
    m_deviceButton->setText(text);
}

void InformationView::dropRunningRequest() {
    m_stallTimer.stop();
    if (m_reply) {
        // Its data must not reach the next request's buffer, nor its end the picture.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    m_reply = nullptr;
    m_pictureBuffer.clear();
    if (m_network) {
        m_network->deleteLater();
        m_network = nullptr;
    }
}

void InformationView::requestDeviceIcon(QString url) {
    dropRunningRequest();
    if (url.isEmpty()) {
        m_ui->label->setPixmap(QPixmap());
        return;
    }
    if (!ApplicationSettingsFiles::isAcceptedAddress(url)) {
        // Only https, or http to this machine: any other address is a picture that failed.
        m_ui->label->setPixmap(QPixmap());
        return;
    }
    m_network = new QNetworkAccessManager;
    m_request.setUrl(QUrl(url, QUrl::TolerantMode));
    m_reply = m_network->get(m_request);
    limitReply(*m_reply, kPictureReplyCap);
    connect(m_reply, &QNetworkReply::readyRead, this, &InformationView::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &InformationView::loadIcon);
    m_stallTimer.start(timeoutMilliseconds(kPictureStallMs));
}

void InformationView::readyRead() {
    if (!m_reply)
        return;
    if (!appendWithinCap(*m_reply, m_pictureBuffer, kPictureReplyCap))
        return; // aborted: loadIcon has ended it as a failed picture
    m_stallTimer.start(timeoutMilliseconds(kPictureStallMs));
}

void InformationView::pictureStalled() {
    // Aborting ends the reply: loadIcon then finds it failed.
    if (m_reply)
        m_reply->abort();
}

void InformationView::loadIcon() {
    m_stallTimer.stop();
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    QPixmap pixmap;
    // An error page or a broken transfer can still hold bytes that decode: only a whole reply counts.
    if (m_reply->error() == QNetworkReply::NoError)
        pixmap.loadFromData(m_pictureBuffer);
    m_ui->label->setPixmap(pixmap);
    m_reply->close();
    m_reply->deleteLater();
    m_reply = nullptr;
    m_pictureBuffer.clear();
}

void InformationView::on_eject_clicked() {
    Q_EMIT removeDeviceButton_clicked();
}

void InformationView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    m_ui->retranslateUi(this);
    if (!m_accountText.isEmpty() && m_accountText.contains(QLatin1Char('@')))
        m_accountButton->setText(m_accountText);
}

} // namespace ZorivanLorix
