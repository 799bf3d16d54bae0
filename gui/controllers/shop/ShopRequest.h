#pragma once
// The addresses of the shop: the signed-in request of a shop page, the page a start file names, and
// the request as the GUI log may show it.

#include <QString>
#include <QUrl>
#include <map>

namespace ZorivanLorix {

struct UserSettingsRecord;

// The shop's start page below a site.
extern const char kShopPagePath[];

// The page with the sign-in appended: state=VALIDATE, email, password, registrationId, siteLocale
// (language token "_" country), then the extras in ascending key order; values and extra keys
// percent-encoded (unreserved characters kept).
QUrl shopRequestAddress(const QUrl& page, const UserSettingsRecord& settings, const QString& registrationId,
                        const std::map<QString, QString>& extras);

// The start file's page below the site: taken only as a path of the site itself (a leading "/", no
// "//", "@", "\", scheme or control characters, and the resolved address keeps the site's host);
// otherwise the shop's start page.
QUrl customShopPageAddress(const QString& site, const QString& startFileUrl);

// The request for the GUI log: every value of its query (the account's e-mail and password among them)
// shows as "***".
QString shopRequestLogText(const QUrl& request);

} // namespace ZorivanLorix
