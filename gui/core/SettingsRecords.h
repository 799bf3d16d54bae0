#pragma once
// The values the settings store hands out. Every record is a plain value: callers get copies and
// never hold anything that changes behind their back.

#include <QMap>
#include <QString>
#include <QVector>

namespace ZorivanLorix {

// Where the program's files are. The folders below the install root are the installed layout's.
struct PathSettingsRecord {
    QString resourcePrefix;          // ":/Resources/"
    QString pictureFolder;           // <install root>share/Lorix/pixmaps/grfx
    QString flagFolder;              // <install root>share/Lorix/pixmaps/flgs
    QString languageFolder;          // <install root>share/Lorix/lang
    QString programFolder;           // the program's folder
    QString templateFolder;          // <install root>share/Lorix/tpl
    QString applicationFolder;       // the program's folder again
    QString overrideFolder;          // <install root>etc/Lorix
    QString appXmlPath;              // resource prefix + "app.xml"
    QString fileManagerSettingsPath; // resource prefix + "FileManagerSettings.xml"
    QString userSettingsPath;        // <config folder>/ZORIVAN Lorix/usersettings.xml
    QString backendProgramPath;      // <install root>bin/LorixCLI
    QString languageTablePath;       // resource prefix + "langXRef.xml"
    QString appXmlOverridePath;      // override folder + "/app.xml"
    QString urlOverridePath;         // override folder + "/urlToOverwrite.xml"
};

struct ServerUrlRecord {
    QString clientInterface; // every account-server query goes here
    QString resolvedSite;    // found by the site query; empty until then
    QString siteQuery;
    QString contentCardPath;
    QString unused4;
    QString unused5;
    QString serviceCenter;
    QString makerBaseUrl; // the maker's web site host, without scheme
    // The contacts import's web services (scheme, host and optional port; the paths are the importer's).
    QString googleLogin;
    QString googleContacts;
    QString googleGeocode;
};

struct AppVersionInfo {
    QString version;
    QString build;
    QString buildAgain;
    QString web2pndVersion;
    QString platformName; // "UPD_WIN"
};

struct GeneralSettingsRecord {
    int number = 0;
    QString pathSeparator;  // "/"
    QString fieldSeparator; // "|"
    bool tools = false;
    bool regionIsLmg = false;
    bool logFile = false;
    bool urlOverwriteOn = false;
    bool detailedGuiLogging = false;
    QString region;
    QString systemWorkFolder;
    QString systemWorkFolderAgain;
    QString clientName; // "ZORIVAN Lorix Client"
    QString unused;
    QString backendBaseName; // "LorixCLI"
    QString guiBaseName;     // "Lorix"
    QString baseUrlToOverwrite;
    QString baseUrlOverwriteChange;
};

struct ProxySettingsRecord {
    QString host;
    QString port;
    QString user;
    QString password;
    bool useSystemSettings = false;
};

// How a package's file digest is checked after a download.
enum FileHashCheck { FileHashAlways = 0, FileHashNever = 1, FileHashAsk = 2 };

struct UserSettingsRecord {
    QString tempFolder;
    QString backupFolder;
    QString user;
    QString password;
    QString languageToken;
    QString languageCode;
    QString country;
    QString countryCode; // the code of the country's entry in the language table
    QString currency;
    QString unused9;
    QString style;
    bool fileTransferEnabled = false;
    bool firstStart = true;
    bool saveCredentials = false;
    bool askOnExit = true;
    int checkFileHash = FileHashAlways;
    ProxySettingsRecord proxy;
};

struct FileManagerSettingsRecord {
    QString extensions;
    QString defaultFolder;
    QString optionalExtension;
    QString optionalDeleteExtension;
    QString optionalSearchFolder;
    QString defaultCSVImagePath;
    QString defaultCSVImagePathTORMEL;
};

struct AllSettingsRecord {
    PathSettingsRecord paths;
    ServerUrlRecord serverUrls;
    AppVersionInfo version;
    GeneralSettingsRecord general;
    UserSettingsRecord user;
};

struct LanguageEntry {
    QString token;
    QString code;
    QString displayName;
    QString flagPath;
    QString translationPath;
};

struct CountryEntry {
    QString token;
    QString code;
    QString displayName;
    QString currency;
    QString flagPath;
};

// Ordered by display name, code unit by code unit.
using LanguageTable = QMap<QString, LanguageEntry>;
using CountryEntryList = QVector<CountryEntry>;

} // namespace ZorivanLorix
