#pragma once
// The readers of the account server's answers. Each fills the record it is given from a parsed answer
// and throws boost::shared_ptr<ConnectionLostException> "CG2009" when the answer's frame is wrong (root
// tag, or no status element). Everything else is lenient: what is missing stays empty. What the window
// shows of an answer (names, versions, descriptions) is cut to the cap of its kind as it is read
// (BoundedText.h); notes, ids, addresses and install descriptions pass whole.
//
// They run inside the query manager's reply handling, while it is still busy, so their exception is
// made without a client event: the event's query would be refused. The result getter reports it.

#include <QDomDocument>

#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {
namespace UpdateResponseParsers {

void parseResultCodeAnswer(const QDomDocument& document, QString& resultCode);
void parsePrivilegesAnswer(const QDomDocument& document, ServerListResult<QString>& result);
void parseLatestMapAnswer(const QDomDocument& document, LatestMapInfo& result);
// Also hands the answer's feature flags to FeatureFlags::set when the answer has media.
void parseClientInfoAnswer(const QDomDocument& document, ClientInfoResult& result);
void parseFtpUploadUrlAnswer(const QDomDocument& document, StringPair& result);
void parseDeviceInformationAnswer(const QDomDocument& document, ServerListResult<DeviceInfoEntry>& result);
void parseWebsiteAnswer(const QDomDocument& document, WebsiteInfo& result);

// The content list has a reader of its own (ContentListReader.h).
void parseContentUrlAnswer(const QDomDocument& document, ServerListResult<DownloadPackage_T>& result);
void parseRegistrationListAnswer(const QDomDocument& document, ServerListResult<RegistrationRecord>& result);
void parseSoftwareVersionAnswer(const QDomDocument& document, SoftwareFileInfo& result);
void parseSoftwareVersion2Answer(const QDomDocument& document, SoftwareVersionInfo& result);
void parseRegistrationAnswer(const QDomDocument& document, RegistrationResult& result);
void parseAdditionalContentRegistrationAnswer(const QDomDocument& document, RegistrationResult& result);
void parseDrfPackageAnswer(const QDomDocument& document, DrfPackageInfo& result);

} // namespace UpdateResponseParsers
} // namespace ZorivanLorix
