#pragma once
// The records the account server's answers fill. Plain values: every text exactly as received, empty
// texts and lists when nothing was received.

#include <QPair>
#include <QString>
#include <QVector>

#include "gui/core/DownloadPackage.h"

namespace ZorivanLorix {

// Every answer that carries one list.
template <typename Entry> struct ServerListResult {
    QString resultCode;
    QVector<Entry> entries; // document order
};

// One medium of the client information (banner, device picture, manual, …).
struct MediaRecord {
    QString mediaType; // "image/adv-banner", "image/icon-small", one containing "manual", …
    QString fileSize;
    QString contentType;
    QString md5;
    QString url;
    QString locale;
    QString name;
    QString version;
    QString displayVersion;
    QString link; // opened by a click on the medium
};
using ClientInfoResult = ServerListResult<MediaRecord>;

struct LatestMapInfo {
    QString resultCode;
    QString downloadable;
    QString latestVersion;
    QString latestDisplayVersion;
    QString registeredVersion;
    QString installedVersion;
    QString installedDisplayVersion;
    QString updateUntil; // date "T" time
};

struct DeviceInfoEntry {
    QString clientType;
    QString locale;
    QString displayName;
    QString infoType;
};

struct WebsiteInfo {
    QString resultCode;
    QString site;
    QString locale;
    QString language;
    QString url; // the base of the signed-in pages
};

// The upload-address answer: result code, upload address.
using StringPair = QPair<QString, QString>;

struct SoftwareFileInfo {
    QString resultCode;
    QString clientType;
    QString clientVersion; // the offered software version
    QString fileSize;
    QString fileSizeUncompressed;
    QString md5;
    QString sha1;
    QString url;
    QString releaseDate;
    QString installNotes;
};

struct SoftwareVersionInfo {
    QString resultCode;
    QString clientType;
    QString clientVersion;     // the offered software version
    DownloadPackage_T package; // the installer
    QString releaseDate;
    QString installNotes;
    QString releaseNotes;
};

// The packages that restore the device of a registration.
struct DrfPackageInfo {
    QString resultCode;
    QString installNotes;
    QString releaseNotes;
    QVector<DownloadPackage_T> packages;
};

// One registration of a device to the account.
struct RegistrationRecord {
    QString id;
    QString name; // given by the user
    QString registrationStatus;
    QString dateCreated;
    QString baseProduct;
    QString latestMapSupported; // "true" when entitled to the latest map
    QString latestMapUntil;
    QString deviceUID;
    QString hardwareID;
    QString deviceInfo;
    QString drfSupported; // "true" when the device can be restored from the server
};

struct RegistrationResult {
    QString resultCode;
    RegistrationRecord registration;
};

struct ContentItem {
    QString id;
    QVector<QString> productKeys;
    QString name;
    QString description;
    QString price;
    QString currency;
    QString contentVersion;
    QString displayVersion;
    QString purchased;
    QString map;
    QString subscription;
    QString clientType;
    QString minClientVersion;
    QString maxClientVersion;
    QVector<DownloadPackage_T> downloadPackages;
    QString purchaseDate;
    QString subscriptionEndDate;
    QString eolDate;
    QString releaseDate;
    QString releaseNotes;
    QString installNotes;
    QString upgradeProduct;
    QString mappingInfo;
};

struct CategoryItem {
    QString id;
    QString name;
    QString description;
    QVector<QString> contentItemIDs;
};

struct AdditionalContentItem {
    QString id;
    ContentItem contentItem;
    QVector<QString> dependencies;
};

struct AdditionalContentGroup {
    QString name;
    QString description;
    QString amount;
    QVector<AdditionalContentItem> items;
    QString parentContentItemID;
    QString additionalContentTag;
    QString registrationItemID;
};

struct ContentListResult {
    QString resultCode;
    QString serverTime;
    QVector<ContentItem> items;
    QVector<CategoryItem> categories;
    QVector<AdditionalContentGroup> additionalContentGroups;
};

} // namespace ZorivanLorix
