#include "gui/views/features/csv/CsvMainView.h"

#include <QEvent>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QSize>
#include <memory>

#include "gui/core/OutsideFile.h"
#include "gui/views/common/RowsInView.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvFileEntry.h"
#include "gui/views/features/csv/PictureWorker.h"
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
// The icon is named as its POI file is, which need not be UTF-8. One the device shows as it is (a few
// kilobytes) is shown with its row. A larger one is decoded away from the window and shown as the device
// will show it (the list's check reduces it on the device a moment later) once it is ready, if its row
// is still there.
void showIcon(CsvComponent* row, const QString& devicePath) {
    OutsideFile file = OutsideFile::openDeviceFile(devicePath, OutsideKind::Picture);
    if (!file.isOpen())
        return;
    const QSize size = iconPictureSize(file.file());
    if (!size.isValid())
        return;
    if (!largerThanIcon(size)) {
        row->setIcon(QPixmap::fromImage(readIconPicture(file.file())));
        return;
    }
    auto icon = std::make_shared<QImage>();
    PictureWorker::current().run(
        [devicePath, icon] {
            OutsideFile picture = OutsideFile::openDeviceFile(devicePath, OutsideKind::Picture);
            if (picture.isOpen())
                *icon = readShownIcon(picture.file());
        },
        row, [row, icon] { row->setIcon(QPixmap::fromImage(*icon)); });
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
    showIcon(row, entry.iconPath);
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
