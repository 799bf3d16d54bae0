#pragma once
// The rules of a content download between the user's choice and the result page: what the space
// check sends and how its answer reads, the package ids of the address query, the packages the
// installation takes, whether the installed files are checked, and the client event that reports the
// outcome. Free of widgets, so table tests run them on their own.

#include <QMap>
#include <QString>
#include <QVector>

#include "gui/core/BackendStatusRecord.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

// The values of the back end's CHECK_SIZE answer, in the answer's element names.
struct CheckSizeAnswer {
    QString stat;
    QString exitCode;
    QString DriveName;
    QString DriveNameExternal;
    QString availableSpaceSoftwareStorage;
    QString availableSpaceContentStorage;
    QString availableSpacePostInstSoftwareStorage;
    QString availableSpacePostInstContentStorage;
    QString neededSpaceSoftwareStorage;
    QString neededSpaceContentStorage;

    // Empties every value but the two drive names (an answer without them keeps the last ones).
    void clearKeepingDrives();
};

// Reads the answer's values into `answer` (elements it lacks keep their values). False when the text is
// no XML or its root is not the back end's (`backendName`).
bool readCheckSizeDocument(const QByteArray& text, const QString& backendName, CheckSizeAnswer& answer);
// The used share of the device after the installation in percent, rounded half up, within 0…100; a
// device that reports no total space counts as full.
int memoryUsagePercent(qint64 totalSpace, qint64 freeAfterInstallation);
// The free space after the installation of both storages.
qint64 freeAfterInstallation(const CheckSizeAnswer& answer);
// What the selection lacks: the positive needed values of both storages.
qint64 missingSpace(const CheckSizeAnswer& answer);
// The packages the size check counts: the item's required ones, then the chosen optional ones, each in
// the item's order; none without an item.
QVector<DownloadPackage_T> sizeCheckPackages(const ContentItem* item, const QVector<QString>& chosenNames);
// The address query's contentInfo ("item,package;item,package"), empty without ids.
QString contentInfoText(const QString& itemId, const QVector<QString>& packageIds);
// The answer's packages, each taking installXML and required from the item's package of its id.
QVector<DownloadPackage_T> packagesToInstall(const QVector<DownloadPackage_T>& answered, const ContentItem& item);
// At most 100 MB uncompressed: the installed files are always checked.
bool isSmallDownload(double totalBytes);

enum class IntegrityChoice { Check, Skip, AskUser };
// From the user's setting (FileHashCheck); small downloads are always checked.
IntegrityChoice integrityChoice(int checkFileHashSetting, bool smallDownload);

// The outcome of an installation as the account server hears it (NOTIFY_CLIENT_EVENT). The package ids
// are joined by ";"; values the device or the status lack are left out where they may be.
struct InstallEvent {
    QString contentItemId;
    QString eventKey;
    QVector<QString> packageIds;
    GETINFORESPONSEFORDRIVE_T device;
    QString registrationId;
    BackendStatusRecord status;
};
QMap<QString, QString> installEventParameters(const InstallEvent& event);

// Whether the device is the one the installation started on: its drives are there (the card's only
// when it has one) and the internal drive has the volume serial the device reported.
bool sameDeviceConnected(const GETINFORESPONSEFORDRIVE_T& device);

} // namespace ZorivanLorix
