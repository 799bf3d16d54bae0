#include "gui/views/features/csv/CsvMainView.h"

#include <QEvent>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QSize>

#include "gui/core/OutsideFile.h"
#include "gui/views/common/RowsInView.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvFileEntry.h"
#include "gui/views/features/csv/PoiIconPicture.h"
#include "gui/views/features/csv/ui_CsvMainView.h"

namespace ZorivanLorix {

CsvMainView::CsvMainView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CsvMainView) {
    m_ui->setupUi(this);
    m_rows = new RowsInView(m_ui->listWidget, QSize(597, 35), [this](int index) { return makeRow(index); });
    setObjectName(QStringLiteral("CsvMainView"));
    setAccessibleName(QStringLiteral("CsvFileView"));
}

CsvMainView::~CsvMainView() = default;

namespace {
// The icon is named as its POI file is, which need not be UTF-8. One the device would not show at its
// size yet (the list's reader reduces it on the device a moment later) is shown as it will be then.
QPixmap iconOf(const QString& devicePath) {
    OutsideFile file = OutsideFile::openDeviceFile(devicePath, OutsideKind::Picture);
    if (!file.isOpen())
        return QPixmap();
    QImage picture = readIconPicture(file.file());
    if (largerThanIcon(picture.size()))
        picture = reducedToIcon(picture);
    return QPixmap::fromImage(picture);
}
} // namespace

QListWidget* CsvMainView::fileList() const {
    return m_ui->listWidget;
}

void CsvMainView::addFileEntry(const CsvFileEntry& entry) {
    m_files.append(entry);
    m_rows->append(1);
}

void CsvMainView::addFileEntries(const QVector<CsvFileEntry>& entries) {
    // The controller's own list, shared rather than copied.
    if (m_files.isEmpty())
        m_files = entries;
    else
        m_files += entries;
    m_rows->append(int(entries.size()));
}

QWidget* CsvMainView::makeRow(int index) {
    const CsvFileEntry& entry = m_files.at(index);
    auto* row = new CsvComponent(this);
    connect(row, &CsvComponent::deleteFile, this, &CsvMainView::deleteFileSelected);
    connect(row, &CsvComponent::changeIcon, this, &CsvMainView::updateIconSelected);
    row->setName(entry.baseName);
    row->setExtension(entry.extension);
    row->setDate(entry.creationDate);
    row->setIcon(iconOf(entry.iconPath));
    row->setPoiCount(entry.poiCount);
    return row;
}

void CsvMainView::clearList() {
    m_files.clear();
    m_rows->clear();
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
