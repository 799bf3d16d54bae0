#include "gui/views/features/csv/CsvMainView.h"

#include <QEvent>
#include <QByteArray>
#include <QListWidget>
#include <QPixmap>

#include "gui/core/DiskName.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvFileEntry.h"
#include "gui/views/features/csv/ui_CsvMainView.h"

namespace ZorivanLorix {

CsvMainView::CsvMainView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CsvMainView) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CsvMainView"));
    setAccessibleName(QStringLiteral("CsvFileView"));
}

CsvMainView::~CsvMainView() = default;

namespace {
// The icon is named as its POI file is, which need not be UTF-8: read by its bytes.
QPixmap iconOf(const QString& path) {
    QPixmap icon;
    QByteArray bytes;
    if (readDiskFile(path, kMaxPoiIconFileBytes, bytes))
        icon.loadFromData(bytes);
    return icon;
}
} // namespace

QListWidget* CsvMainView::fileList() const {
    return m_ui->listWidget;
}

void CsvMainView::addFileEntry(const CsvFileEntry& entry) {
    auto* row = new CsvComponent(this);
    connect(row, &CsvComponent::deleteFile, this, &CsvMainView::deleteFileSelected);
    connect(row, &CsvComponent::changeIcon, this, &CsvMainView::updateIconSelected);
    row->setName(entry.baseName);
    row->setExtension(entry.extension);
    row->setDate(entry.creationDate);
    row->setIcon(iconOf(entry.iconPath));
    row->setPoiCount(entry.poiCount);
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(597, 35));
    m_ui->listWidget->addItem(item);
    m_ui->listWidget->setItemWidget(item, row);
}

void CsvMainView::clearList() {
    m_ui->listWidget->clear();
}

void CsvMainView::on_copyButton_clicked() {
    Q_EMIT copyToDeviceSelected();
}

void CsvMainView::on_backButton_clicked() {
    hide();
    Q_EMIT csvMainViewHidden();
}

void CsvMainView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
