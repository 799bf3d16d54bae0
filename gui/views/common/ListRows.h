#pragma once
// The rows of the pages' selection lists: a widget of its own on each list item, and what a row of a
// drive list stands for.

#include <QString>

#include "gui/core/DeviceRecords.h"

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace ZorivanLorix {

// Shows `row` as the list's new last entry, on an item of the lists' row height; the item.
QListWidgetItem* appendListRow(QListWidget* list, QWidget* row);

// The drive a drive list's row stands for: the device's own, or, where GET_INFO gave the device no
// drive letter but disks, its first disk, which `disk` points to then (null otherwise).
struct ListedDrive {
    QString letter;
    QString bytes;
    const DiskRecord* disk = nullptr;
};
ListedDrive listedDrive(const GETINFORESPONSEFORDRIVE_T& device);

} // namespace ZorivanLorix
