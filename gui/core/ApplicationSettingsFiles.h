#pragma once
// The program's fixed configuration: the compiled-in app.xml and FileManagerSettings.xml, and the two
// optional files of the install folder that may change some of it.

#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

// The client types whose device registrations carry the map information.
struct ClientTypeSet {
    QSet<QString> types;
    bool all = false;
};

// Device style → (left-to-right, right-to-left) style-sheet files.
using StyleSheetTable = QMap<QString, QPair<QString, QString>>;

class ApplicationSettingsFiles {
public:
    // An address of an override file is taken with https, or with plain http for this machine only
    // (the local stand-ins of the servers).
    static bool isAcceptedAddress(const QString& address);

    // The compiled-in app.xml; raises the critical error when it is missing or incomplete.
    static void readAppXml(const QString& path, ServerUrlRecord& urls, AppVersionInfo& version,
                           GeneralSettingsRecord& general, ClientTypeSet& clientTypes,
                           StyleSheetTable& styleSheets);
    // The install folder's app.xml; missing or broken changes nothing.
    static void readAppXmlOverride(const QString& path, ServerUrlRecord& urls,
                                   GeneralSettingsRecord& general);
    // urlToOverwrite.xml: the overwrite pair, or the flag off.
    static void readUrlOverride(const QString& path, GeneralSettingsRecord& general);
    // False (after its log line) when the file is missing or incomplete.
    static bool readFileManagerSettings(const QString& path, FileManagerSettingsRecord& record);
};

} // namespace ZorivanLorix
