/*
 * Builds list rows from widgets and picks the letter and size that stand for a drive.
 */
#include "gui/views/common/ListRows.h"

#include <QListWidget>
#include <QListWidgetItem>

namespace ZorivanLorix {

QListWidgetItem* appendListRow(QListWidget* list, QWidget* row) {
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(597, 30));
    // The item must be in the list before setItemWidget() can find its place.
    list->addItem(item);
    list->setItemWidget(item, row);
    return item;
}

ListedDrive listedDrive(const GETINFORESPONSEFORDRIVE_T& device) {
    ListedDrive drive;
    if (device.driveLetter.isEmpty() && !device.disks.isEmpty()) {
        // Points into the caller's record, so it is valid only while that record lives and its
        // disks stay unchanged.
        drive.disk = &device.disks.first();
        drive.letter = drive.disk->driveLetter;
        drive.bytes = drive.disk->total;
    } else {
        drive.letter = device.driveLetter;
        drive.bytes = device.totalSpace;
    }
    return drive;
}

} // namespace ZorivanLorix
