/*
 * Works out the decisions of a content download as functions over plain records. The back end's
 * answer is read into a CheckSizeAnswer whose values stay texts, and the space functions turn them
 * into numbers when asked. The package functions return copies, so the item's own list stays as it
 * was. No state is kept between calls; what must last, such as the drive names, lives in the
 * caller's records.
 */
#include "gui/controllers/download/DownloadStepRules.h"

#include <QDomDocument>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "gui/core/ClientEvent.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/SettingsRecords.h"
#include "gui/core/VolumeSerialNumber.h"

namespace ZorivanLorix {

namespace {
constexpr double kSmallDownloadBytes = 104857600.0;

qint64 number(const QString& text) {
    // toLongLong gives 0 for an empty or unreadable text, so a value the answer lacks counts as no
    // space.
    return text.trimmed().toLongLong();
}
} // namespace

void CheckSizeAnswer::clearKeepingDrives() {
    const QString drive = DriveName;
    const QString external = DriveNameExternal;
    *this = CheckSizeAnswer();
    DriveName = drive;
    DriveNameExternal = external;
}

bool readCheckSizeDocument(const QByteArray& text, const QString& backendName, CheckSizeAnswer& answer) {
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::BackendAnswer, document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != backendName)
        return false;
    const struct {
        const char* name;
        QString CheckSizeAnswer::*value;
    } fields[] = {
        {"stat", &CheckSizeAnswer::stat},
        {"exitCode", &CheckSizeAnswer::exitCode},
        {"DriveName", &CheckSizeAnswer::DriveName},
        {"DriveNameExternal", &CheckSizeAnswer::DriveNameExternal},
        {"availableSpaceSoftwareStorage", &CheckSizeAnswer::availableSpaceSoftwareStorage},
        {"availableSpaceContentStorage", &CheckSizeAnswer::availableSpaceContentStorage},
        {"availableSpacePostInstSoftwareStorage", &CheckSizeAnswer::availableSpacePostInstSoftwareStorage},
        {"availableSpacePostInstContentStorage", &CheckSizeAnswer::availableSpacePostInstContentStorage},
        {"neededSpaceSoftwareStorage", &CheckSizeAnswer::neededSpaceSoftwareStorage},
        {"neededSpaceContentStorage", &CheckSizeAnswer::neededSpaceContentStorage},
    };
    // An element that is there but empty sets an empty text; a missing one leaves the old value. A
    // reused answer therefore keeps the sizes of the last check unless clearKeepingDrives ran
    // first.
    for (const auto& field : fields) {
        const QDomElement element = root.firstChildElement(QLatin1String(field.name));
        if (!element.isNull())
            answer.*field.value = element.text();
    }
    return true;
}

int memoryUsagePercent(qint64 totalSpace, qint64 freeAfterInstallation) {
    // Also keeps the division below from a zero total.
    if (totalSpace <= 0)
        return 100;
    // More free space than the device's total (the card counted in the one, not the other) is an empty
    // device, not one that does not fit.
    const double percent = std::floor(double(totalSpace - freeAfterInstallation) * 100.0 / double(totalSpace) + 0.5);
    // With a total of 1000, 255 free gives 74.5 and so 75; 1200 free gives -20 and so 0. A
    // negative free space would pass 100 and is held there.
    return int(std::clamp(percent, 0.0, 100.0));
}

qint64 freeAfterInstallation(const CheckSizeAnswer& answer) {
    return number(answer.availableSpacePostInstSoftwareStorage) + number(answer.availableSpacePostInstContentStorage);
}

qint64 missingSpace(const CheckSizeAnswer& answer) {
    qint64 missing = 0;
    // Each storage counts on its own, so a negative value in one does not hide what the other
    // lacks: 500 and -200 give 500, not 300.
    for (const QString& needed : {answer.neededSpaceSoftwareStorage, answer.neededSpaceContentStorage}) {
        if (number(needed) > 0)
            missing += number(needed);
    }
    return missing;
}

QVector<DownloadPackage_T> sizeCheckPackages(const ContentItem* item, const QVector<QString>& chosenNames) {
    QVector<DownloadPackage_T> packages;
    if (!item)
        return packages;
    // Two passes put the required packages first, however the item mixes them. The flag is a text
    // and must be exactly "true".
    for (const DownloadPackage_T& package : item->downloadPackages) {
        if (package.required == QLatin1String("true"))
            packages << package;
    }
    // The choice is matched by package name here, while the address query works with ids.
    for (const DownloadPackage_T& package : item->downloadPackages) {
        if (chosenNames.contains(package.name))
            packages << package;
    }
    return packages;
}

QString contentInfoText(const QString& itemId, const QVector<QString>& packageIds) {
    QStringList pairs;
    for (const QString& id : packageIds)
        pairs << itemId + QLatin1Char(',') + id;
    return pairs.join(QLatin1Char(';'));
}

QVector<DownloadPackage_T> packagesToInstall(const QVector<DownloadPackage_T>& answered, const ContentItem& item) {
    QVector<DownloadPackage_T> packages = answered;
    // The item's first package with the id supplies both values; an answered package the item does
    // not list keeps its own.
    for (DownloadPackage_T& package : packages) {
        for (const DownloadPackage_T& listed : item.downloadPackages) {
            if (listed.id == package.id) {
                package.installXML = listed.installXML;
                package.required = listed.required;
                break;
            }
        }
    }
    return packages;
}

bool isSmallDownload(double totalBytes) {
    // The limit itself still counts as small: 104857600 is 100 * 1024 * 1024 bytes.
    return totalBytes <= kSmallDownloadBytes;
}

IntegrityChoice integrityChoice(int checkFileHashSetting, bool smallDownload) {
    // Size is asked first, so a small download is checked even when the setting is FileHashNever.
    if (smallDownload || checkFileHashSetting == FileHashAlways)
        return IntegrityChoice::Check;
    if (checkFileHashSetting == FileHashNever)
        return IntegrityChoice::Skip;
    // Every setting other than the two named ones ends in the question.
    return IntegrityChoice::AskUser;
}

// The device's event parameters come first and the installation's are added; insert replaces an
// entry that already has the same key. Item id, registration id and execution time are sent even
// when empty, the package list and the last status values only when they hold something.
QMap<QString, QString> installEventParameters(const InstallEvent& event) {
    QMap<QString, QString> parameters =
        deviceClientEvent(event.eventKey, event.status.exitCode, event.device.software);
    parameters.insert(QStringLiteral("contentItemID"), event.contentItemId);
    if (!event.packageIds.isEmpty())
        parameters.insert(kDownloadPackageIdList,
                          QStringList(event.packageIds.begin(), event.packageIds.end()).join(QLatin1Char(';')));
    parameters.insert(QStringLiteral("registrationID"), event.registrationId);
    parameters.insert(kExecutionTime, event.status.executionTime);
    // The rows only refer to the event's strings, so the table must not outlive this call.
    const struct {
        const QString& key;
        const QString& value;
    } lastStatus[] = {
        {kDownloadPackageId, event.status.downloadPackageID},
        {kDownloadPackageSize, event.status.downloadPackageSize},
        {kDownloadPackageOffset, event.status.downloadPackageOffset},
        {kFileNameKey, event.status.fileName},
    };
    for (const auto& value : lastStatus) {
        if (!value.value.isEmpty())
            parameters.insert(value.key, value.value);
    }
    return parameters;
}

bool sameDeviceConnected(const GETINFORESPONSEFORDRIVE_T& device) {
    if (!deviceFolderExists(device.driveLetter))
        return false;
    if (!device.secondDriveLetter.isEmpty() && !deviceFolderExists(device.secondDriveLetter))
        return false;
    // A drive letter can pass to another device, so the letter alone proves nothing; the volume
    // serial is compared once the folders are known to exist.
    return guiVolumeSerialNumber(device.driveLetter) == device.software.serialNumber;
}

} // namespace ZorivanLorix
