#pragma once
// The account-server queries: their numbers, the names the log shows and the "cmd" values they send.

#include <QString>

namespace ZorivanLorix {

enum ServerQueryType {
    ADD_CUSTOMER = 0,
    AUTHENTICATE = 1,
    CHECK_LATEST_MAP = 2,
    CHECK_MAP_VERSION = 3,
    GET_CLIENT_INFO = 4,
    GET_CONTENT_LIST = 5,
    GET_CONTENT_URL = 6,
    GET_FTP_UPLOAD_URL = 7,
    GET_REGISTRATION_LIST = 8,
    GET_SOFTWARE_VERSION = 9,
    GET_SOFTWARE_VERSION2 = 10,
    REGISTER_ADDITIONAL_CONTENT = 13,
    REGISTER_DEVICE = 14,
    UPDATE_LATEST_MAP = 15,
    UPDATE_REGISTRATION = 16,
    UPGRADE_PRODUCT = 17,
    RESOLVE_SITE = 18,
    GET_CONTENT_CARD_URL = 19,
    NO_SERVER_QUERY = 20, // the query manager's type before its first query; not a query
    GET_DRF_PACKAGE_FOR_REGISTRATION = 21,
    NOTIFY_CLIENT_EVENT = 22,
    GET_DEVICE_INFORMATION = 23
};

// The name every log line of the query uses ("AUTHENTICATE"); the number as text for a value that is
// no query.
QString serverQueryName(int type);
// The "cmd" value; empty for the two site queries and for a value that is no query.
QString serverQueryCommand(int type);
// RESOLVE_SITE and GET_CONTENT_CARD_URL go to the site-query address as GET; the rest are POSTs.
bool isSiteQuery(int type);

} // namespace ZorivanLorix
