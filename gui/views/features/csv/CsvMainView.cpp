/*
 * Keeps the file entries in m_files and lets RowsInView ask for a row widget by index through
 * makeRow, so entries and rows must be added and cleared together. Each row's delete and icon
 * signals are linked straight to the page's own signals, which pass the names on unchanged.
 */
#include "gui/views/features/csv/CsvMainView.h"

#include <QEvent>
#include <QListWidget>
#include <QSize>
#include <memory>

#include "gui/views/common/RowsInView.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvFileEntry.h"
#include "gui/views/features/csv/ui_CsvMainView.h"

namespace ZorivanLorix {

CsvMainView::CsvMainView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CsvMainView) {
    m_ui->setupUi(this);
    m_rows = new RowsInView(m_ui->listWidget, QSize(597, 35), [this](int index) { return makeRow(index); });
    setObjectName(QStringLiteral("CsvMainView"));
    setAccessibleName(QStringLiteral("CsvFileView"));
}

CsvMainView::~CsvMainView() = default;

QListWidget* CsvMainView::fileList() const {
    return m_ui->listWidget;
}

void CsvMainView::addFileEntry(const CsvFileEntry& entry) {
    // Stored before the row is announced, because makeRow reads m_files at that row's index.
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
    // This reference into m_files is read again after iconWanted, so a directly connected receiver
    // must not add or clear entries during that signal.
    const CsvFileEntry& entry = m_files.at(index);
    auto* row = new CsvComponent(this);
    connect(row, &CsvComponent::deleteFile, this, &CsvMainView::deleteFileSelected);
    connect(row, &CsvComponent::changeIcon, this, &CsvMainView::updateIconSelected);
    row->setName(entry.baseName);
    row->setExtension(entry.extension);
    row->setDate(entry.creationDate);
    // A file without an icon asks for none. A directly connected receiver gets the row with name,
    // extension and date set, but not yet the count.
    if (!entry.iconPath.isEmpty())
        Q_EMIT iconWanted(row, entry.iconPath);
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
