/*
 * Translates a query's number into its log name and its command through one static table, which
 * serverQueryName() and serverQueryCommand() both search with findEntry(). A number without a row
 * gives null there, and each caller turns that into its own fallback. isSiteQuery() does not use
 * the table, so a new query of that kind needs a change there as well as a row.
 */
#include "gui/core/ServerQueryType.h"

#include "gui/core/Constants.h"

namespace ZorivanLorix {

namespace {
struct QueryTypeEntry {
    int type;
    const char* name;
    const QString* command;
};

const QueryTypeEntry* findEntry(int type) {
    // Gives the two site queries a valid empty text to point at, so that serverQueryCommand() can
    // follow the pointer of any row it finds.
    static const QString none;
    static const QueryTypeEntry entries[] = {
        {ADD_CUSTOMER, "ADD_CUSTOMER", &kCmdAddCustomer},
        {AUTHENTICATE, "AUTHENTICATE", &kCmdAuthenticate},
        {CHECK_LATEST_MAP, "CHECK_LATEST_MAP", &kCmdCheckLatestMap},
        {CHECK_MAP_VERSION, "CHECK_MAP_VERSION", &kCmdCheckMapVersion},
        {GET_CLIENT_INFO, "GET_CLIENT_INFO", &kCmdGetClientInfo},
        {GET_CONTENT_LIST, "GET_CONTENT_LIST", &kCmdGetContentList},
        {GET_CONTENT_URL, "GET_CONTENT_URL", &kCmdGetContentUrl},
        {GET_FTP_UPLOAD_URL, "GET_FTP_UPLOAD_URL", &kCmdGetFtpUploadUrl},
        {GET_REGISTRATION_LIST, "GET_REGISTRATION_LIST", &kCmdGetRegistrationList},
        {GET_SOFTWARE_VERSION, "GET_SOFTWARE_VERSION", &kCmdGetSoftwareVersion},
        {GET_SOFTWARE_VERSION2, "GET_SOFTWARE_VERSION2", &kCmdGetSoftwareVersion2},
        {REGISTER_ADDITIONAL_CONTENT, "REGISTER_ADDITIONAL_CONTENT", &kCmdRegisterAdditionalContent},
        {REGISTER_DEVICE, "REGISTER_DEVICE", &kCmdRegisterDevice},
        {UPDATE_LATEST_MAP, "UPDATE_LATEST_MAP", &kCmdUpdateLatestMap},
        {UPDATE_REGISTRATION, "UPDATE_REGISTRATION", &kCmdUpdateRegistration},
        {UPGRADE_PRODUCT, "UPGRADE_PRODUCT", &kCmdUpgradeProduct},
        {RESOLVE_SITE, "RESOLVE_SITE", &none},
        {GET_CONTENT_CARD_URL, "GET_CONTENT_CARD_URL", &none},
        {GET_DRF_PACKAGE_FOR_REGISTRATION, "GET_DRF_PACKAGE_FOR_REGISTRATION",
         &kCmdGetDrfPackageForRegistration},
        {NOTIFY_CLIENT_EVENT, "NOTIFY_CLIENT_EVENT", &kCmdNotifyClientEvent},
        {GET_DEVICE_INFORMATION, "GET_DEVICE_INFORMATION", &kCmdGetDeviceInformation},
    };
    // Compares numbers because a row's position is not its number: REGISTER_DEVICE is 14 but
    // stands at index 12, as 11 and 12 are not in use.
    for (const QueryTypeEntry& entry : entries) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}
} // namespace

QString serverQueryName(int type) {
    const QueryTypeEntry* entry = findEntry(type);
    return entry ? QString::fromLatin1(entry->name) : QString::number(type);
}

QString serverQueryCommand(int type) {
    const QueryTypeEntry* entry = findEntry(type);
    return entry ? *entry->command : QString();
}

bool isSiteQuery(int type) {
    return type == RESOLVE_SITE || type == GET_CONTENT_CARD_URL;
}

} // namespace ZorivanLorix
