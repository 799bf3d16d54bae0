/*
 * Switches one box between two fixed sizes and shows the buttons that go with each. Filling in a
 * device through showDeviceInformation() ends in showTable(), hideTable() goes back, and both
 * resize the parent along with the box. Clicks leave as signals, and the account text is kept here
 * as well as on its button so that a language change can restore it.
 */
#include "gui/views/common/InformationView.h"

#include <QEvent>
#include <QPixmap>

#include "gui/views/common/ui_InformationView.h"

namespace ZorivanLorix {

namespace {
const int kCompactHeight = 72;
const int kExpandedHeight = 158;
const int kWidth = 294;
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
    hideTable();
}

InformationView::~InformationView() {
    // A plain pointer, so it is freed by hand; the form's widgets are children of this view and go
    // with it.
    delete m_ui;
}

void InformationView::setFixedSizes(int width, int height) {
    setFixedSize(width, height);
    // The parent follows, or the expanded height of 158 would not fit in a container still held at
    // 72.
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
    // The label numbers do not follow the argument order: free goes to label_10 and used to
    // label_8.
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

void InformationView::setDevicePicture(const QPixmap& picture) {
    m_ui->label->setPixmap(picture);
}

void InformationView::on_eject_clicked() {
    Q_EMIT removeDeviceButton_clicked();
}

void InformationView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    m_ui->retranslateUi(this);
    // Only a text with '@', taken as a signed-in address, is put back; any other keeps what
    // retranslateUi() left on the button.
    if (!m_accountText.isEmpty() && m_accountText.contains(QLatin1Char('@')))
        m_accountButton->setText(m_accountText);
}

} // namespace ZorivanLorix
