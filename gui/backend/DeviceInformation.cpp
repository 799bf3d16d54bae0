/*
 * Holds the device lists, the current device, the registrations, the client media and the offered
 * software version, and derives the shown texts from them. The lists and the current device share
 * their records: after selectDevice() a new picture, version or storage reduction of the current
 * device is also seen through the list. getCurrentDevice() and getDeviceList() hand out copies, so
 * changes to those do not come back. A device should be current before registrations are matched
 * or media are set, because both work on the current record.
 */
#include "gui/backend/DeviceInformation.h"

#include <QCoreApplication>
#include <cmath>
#include <utility>

#include "gui/core/Constants.h"
#include "gui/core/DeviceOnDrive.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {

namespace {

// Must match the token in the translated size texts; a translation without it would show no
// number.
const QString kSizePlaceholder = QStringLiteral("[Size]");
const qint64 kMegabyte = 1048576;

// Sizes travel as decimal text. An empty text, one that is no number or one beyond 64 bits counts
// as 0, so a missing size shows as zero instead of failing.
qint64 bytesOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

bool multiStorageDisabled() {
    return FeatureFlags::get()[FeatureFlags::DisableMultiStorage];
}

} // namespace

QString formatMegabytes(const QString& bytes) {
    // Integer division drops the remainder: "1572864" gives 1 and "1048575" gives 0.
    return QString::number(bytesOf(bytes) / kMegabyte);
}

void storeDisplayNames(GETINFORESPONSEFORDRIVE_T& device, const QVector<DeviceInfoEntry>& entries) {
    // Pairs an info type with the record member it fills, so a further type needs just one more
    // row.
    const std::pair<const QString*, QString GETINFORESPONSEFORDRIVE_T::*> byType[] = {
        {&kGeneralDeviceName, &GETINFORESPONSEFORDRIVE_T::generalDeviceName},
        {&kDrfDeviceName, &GETINFORESPONSEFORDRIVE_T::drfDeviceName},
        {&kMySystemDeviceName, &GETINFORESPONSEFORDRIVE_T::mySystemDeviceName},
        {&kRegistrationDeviceName, &GETINFORESPONSEFORDRIVE_T::registrationDeviceName},
        {&kBackupRegistrationName, &GETINFORESPONSEFORDRIVE_T::backupRegistrationName}};
    for (const DeviceInfoEntry& entry : entries) {
        for (const auto& slot : byType) {
            if (entry.infoType == *slot.first)
                device.*slot.second = entry.displayName;
        }
    }
}

DeviceInformation::DeviceInformation(QObject* parent) : QObject(parent) {
    reset();
}

DeviceInformation::~DeviceInformation() = default;

void DeviceInformation::reset() {
    m_devices.clear();
    m_allDevices.clear();
    m_registrations.clear();
    m_clientMedia.clear();
    // The old record may still be shared with a list handed out earlier, so it is replaced by a
    // new one and not emptied in place.
    m_currentDevice.reset(new GETINFORESPONSEFORDRIVE_T);
    m_currentRegistration = RegistrationRecord();
    m_softwareUpdateInfo = SoftwareVersionInfo();
    m_registrationSelected = false;
}

void DeviceInformation::setDevices(DeviceRecordList devices) {
    m_devices = devices;
}

DeviceRecordList DeviceInformation::getDevices() const {
    return m_devices;
}

void DeviceInformation::setAllDevices(DeviceRecordList devices) {
    m_allDevices = devices;
}

DeviceRecordList DeviceInformation::getAllDevices() const {
    return m_allDevices;
}

void DeviceInformation::useAllDevices() {
    // Both lists now share the same records, and the index given to selectDevice() counts over all
    // devices from here on.
    m_devices = m_allDevices;
}

QList<GETINFORESPONSEFORDRIVE_T> DeviceInformation::getDeviceList() const {
    QList<GETINFORESPONSEFORDRIVE_T> list;
    // Dereferences without a check, so the list must not hold null pointers.
    for (const DeviceRecordPtr& device : m_devices)
        list.append(*device);
    return list;
}

void DeviceInformation::selectDevice(int index) {
    // Also catches -1 and any index on an empty list; the former device then stays current.
    if (index < 0 || index >= m_devices.size()) {
        GuiLogger::instance()->addEntry(QStringLiteral("Device selection outside the list: ") +
                                        QString::number(index) + QStringLiteral(" of ") +
                                        QString::number(m_devices.size()));
        return;
    }
    // Shares the list's record instead of copying it, so the reduction below changes the list
    // entry too. Selecting the same device again is harmless, as a reduced record has no second
    // drive letter left.
    m_currentDevice = m_devices[index];
    if (multiStorageDisabled())
        restrictToSoftwareStorage();
}

void DeviceInformation::setCurrentDevice(DeviceRecordPtr device) {
    // "No device" is an empty record of its own, so nothing below meets a null one.
    m_currentDevice = device ? device : DeviceRecordPtr(new GETINFORESPONSEFORDRIVE_T);
}

GETINFORESPONSEFORDRIVE_T DeviceInformation::getCurrentDevice() const {
    return *m_currentDevice;
}

void DeviceInformation::restrictToSoftwareStorage() {
    reduceToSoftwareStorage(*m_currentDevice);
}

void reduceToSoftwareStorage(GETINFORESPONSEFORDRIVE_T& device) {
    // The second drive letter marks a device on two volumes. Clearing it below makes a repeated
    // call return here, so the sizes are not replaced twice.
    if (device.secondDriveLetter.isEmpty())
        return;
    device.secondDriveLetter.clear();
    // These sizes were set aside by the parser when it read the software disk. If that disk gave
    // no space, they are empty and the device shows 0 MB.
    device.totalSpace = device.softwareStorageTotal;
    device.freeSpace = device.softwareStorageFree;
    QVector<DiskRecord> disks;
    for (const DiskRecord& disk : device.disks) {
        if (disk.type == QLatin1String("storage_for_software"))
            disks.append(disk);
    }
    device.disks = disks;
    QVector<DeviceMapRecord> maps;
    for (const DeviceMapRecord& map : device.software.maps) {
        if (map.storageForSoftware)
            maps.append(map);
    }
    device.software.maps = maps;
}

void DeviceInformation::setRegistrations(QVector<RegistrationRecord> registrations) {
    m_registrations = registrations;
}

void DeviceInformation::clearRegistrations() {
    m_registrations.clear();
    m_currentRegistration = RegistrationRecord();
    // Without this flag getDeviceSummary() goes back to showing the device's own name instead of
    // an emptied registration's.
    m_registrationSelected = false;
}

void DeviceInformation::selectRegistration(int index) {
    // An index outside the list keeps the former selection, and nothing is logged.
    if (index < 0 || index >= m_registrations.size())
        return;
    m_currentRegistration = m_registrations[index];
    m_registrationSelected = true;
}

void DeviceInformation::addRegistration(RegistrationRecord registration) {
    m_currentRegistration = registration;
    m_registrations.append(registration);
    // The new entry is the last one: with two registrations stored before, it gets index 2.
    // Selecting it also sets the flag that makes the summary show its name.
    selectRegistration(m_registrations.size() - 1);
}

void DeviceInformation::renameCurrentRegistration(QString name) {
    for (RegistrationRecord& registration : m_registrations) {
        if (registration.id == m_currentRegistration.id)
            registration.name = name;
    }
    // The current registration is a copy and not a reference into the list, so it has to be
    // renamed separately or the summary would keep the old name.
    m_currentRegistration.name = name;
}

RegistrationRecord DeviceInformation::getCurrentRegistration() const {
    return m_currentRegistration;
}

bool DeviceInformation::matchesCurrentDevice(const RegistrationRecord& registration) const {
    const DeviceSoftwareRecord& software = m_currentDevice->software;
    // An empty deviceUID matches nothing; otherwise a registration without one would fit a device
    // whose software reports none. Both the deviceUID and the hardwareID must agree.
    return !registration.deviceUID.isEmpty() && registration.deviceUID == software.deviceUID &&
           registration.hardwareID == software.hardwareID;
}

QList<RegistrationRecord> DeviceInformation::getMatchingRegistrations() {
    for (const RegistrationRecord& registration : m_registrations) {
        if (matchesCurrentDevice(registration)) {
            // The copy is needed because the loop variable refers into m_registrations, which the
            // next line replaces. Afterwards the list has one entry, so only index 0 can still be
            // selected.
            const RegistrationRecord match = registration;
            m_registrations = {match};
            return {match};
        }
    }
    return QList<RegistrationRecord>(m_registrations.begin(), m_registrations.end());
}

bool DeviceInformation::isCurrentDeviceRegistered() const {
    for (const RegistrationRecord& registration : m_registrations) {
        if (matchesCurrentDevice(registration))
            return true;
    }
    return false;
}

bool DeviceInformation::isRegistrationNameFree(QString name) const {
    for (const RegistrationRecord& registration : m_registrations) {
        // The comparison is exact and case-sensitive: "Car" is free while "car" is taken.
        if (registration.name == name)
            return false;
    }
    return true;
}

bool DeviceInformation::isLatestMapSupported() const {
    return m_currentRegistration.latestMapSupported == QLatin1String("true");
}

void DeviceInformation::setClientMedia(QVector<MediaRecord> media) {
    m_clientMedia = media;
    bool bannerFound = false;
    // Types are matched by substring, and when several entries match, the last one wins. The icon
    // goes into the current device's record, so choosing another device afterwards does not carry
    // it over.
    for (const MediaRecord& entry : m_clientMedia) {
        if (entry.mediaType.contains(QLatin1String("image/icon-small")))
            m_currentDevice->pictureUrl = entry.url;
        if (entry.mediaType.contains(QLatin1String("image/adv-banner"))) {
            m_bannerMedia = entry;
            bannerFound = true;
        }
    }
    if (!bannerFound) {
        // The welcome page keeps the banner it already has.
        if (IUserInteractionManager* manager = IUserInteractionManager::registered())
            manager->showSavedBanner();
    }
    // setCurrentDevice() does not reduce the record it is given, so a device set that way is
    // reduced here; one reduced earlier is left alone.
    if (multiStorageDisabled())
        restrictToSoftwareStorage();
}

QString DeviceInformation::getManualUrl(QString locale) const {
    const QLatin1String manual("manual");
    // Two passes let a manual in the wanted locale win wherever it stands. With entries "en" and
    // "de" in this order, locale "de" gets the second one, while "fr" finds nothing here and falls
    // back to "en" below. Without either, the result is a null string.
    for (const MediaRecord& entry : m_clientMedia) {
        if (entry.mediaType.contains(manual) && entry.locale == locale)
            return entry.url;
    }
    for (const MediaRecord& entry : m_clientMedia) {
        if (entry.mediaType.contains(manual) && entry.locale == QLatin1String("en"))
            return entry.url;
    }
    return QString();
}

MediaRecord DeviceInformation::getBannerMedia() const {
    return m_bannerMedia;
}

void DeviceInformation::setSoftwareUpdateInfo(SoftwareVersionInfo info) {
    m_softwareUpdateInfo = info;
}

SoftwareVersionInfo DeviceInformation::getSoftwareUpdateInfo() const {
    return m_softwareUpdateInfo;
}

void DeviceInformation::markSoftwareUpToDate() {
    // Once the version equals the offered one, isSoftwareUpToDate() answers true without a new
    // device query.
    m_currentDevice->software.version = m_softwareUpdateInfo.clientVersion;
}

void DeviceInformation::setSoftwareVersion(QString version) {
    m_currentDevice->software.version = version;
}

bool DeviceInformation::isSoftwareUpToDate() const {
    // No offered version counts as up to date. Otherwise the texts are compared for equality, not
    // for order, so any difference counts as an update.
    return m_softwareUpdateInfo.clientVersion.isEmpty() ||
           m_softwareUpdateInfo.clientVersion == m_currentDevice->software.version;
}

DeviceSummary DeviceInformation::getDeviceSummary() const {
    const GETINFORESPONSEFORDRIVE_T device = getCurrentDevice();
    DeviceSummary summary;
    summary.displayName = m_registrationSelected
                              ? m_currentRegistration.name
                              : deviceOnDrive(device.name, device.driveLetter, DriveSpacing::Joined);
    summary.pictureUrl = device.pictureUrl;
    const QString megabytes =
        QCoreApplication::translate("ZorivanLorix::DeviceInformation", "1405||[Size] MB");
    // replace() works in place, so each text starts from a fresh copy of the translated pattern.
    summary.totalText = QString(megabytes).replace(kSizePlaceholder, formatMegabytes(device.totalSpace));
    summary.freeText = QString(megabytes).replace(kSizePlaceholder, formatMegabytes(device.freeSpace));
    // The difference is taken in bytes and cut to megabytes afterwards, so the three numbers need
    // not add up: a total of 3145728 and 1572864 free show as 3, 1 and 1 MB.
    summary.usedText = QString(megabytes).replace(
        kSizePlaceholder, formatMegabytes(subtractSizes(device.totalSpace, device.freeSpace)));
    return summary;
}

QString DeviceInformation::formatSize(QString bytes) const {
    const QString gigabytes =
        QCoreApplication::translate("ZorivanLorix::DeviceInformation", "1404||[Size] GB");
    const QString megabytesText =
        QCoreApplication::translate("ZorivanLorix::DeviceInformation", "1405||[Size] MB");
    // Cut to whole megabytes first, then rounded up to gigabytes: 1023 MB stays in MB, 1024 MB
    // becomes 1 GB, and 1025 MB becomes 2 GB.
    const float megabytes = static_cast<float>(bytesOf(bytes) / kMegabyte);
    if (megabytes >= 1024.0f) {
        const qint64 size = static_cast<qint64>(std::ceil(megabytes / 1024.0f));
        return QString(gigabytes).replace(kSizePlaceholder, QString::number(size));
    }
    return QString(megabytesText).replace(kSizePlaceholder, QString::number(static_cast<qint64>(megabytes)));
}

QString DeviceInformation::subtractSizes(QString a, QString b) const {
    // A text that is no number counts as 0, and the result may be negative: "" minus "5" gives
    // "-5".
    return QString::number(bytesOf(a) - bytesOf(b));
}

} // namespace ZorivanLorix
