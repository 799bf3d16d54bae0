// The query manager's result getters: each hands out the kept answer of its type and raises the lost
// connection or the server's refusal (see IQueryManager.h).
#include "gui/core/Constants.h"
#include "gui/core/ISettingsManager.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/server/QueryManager.h"

namespace ZorivanLorix {

// Means something only once m_error is set: m_refused merely picks between two failure codes, so
// after a query that went well this would still return CG2009. Callers test m_error first.
QString QueryManager::failureCode() const {
    // An answer the server did send, too large or in a form not taken, is no lost connection: the user is
    // told what happened to it, and the query's caller handles it as one that failed.
    return m_refused ? QStringLiteral("CG2046") : CG2009;
}

// The getters copy the kept answer into the caller's variable before they call this, so that
// variable is filled even when this throws. m_error is one flag for all query types and tells of
// the last query, so a result has to be fetched before another query is started.
void QueryManager::checkResult(const QString& resultCode, const QStringList& accepted,
                               const ErrorParameters& parameters) {
    // Tested before the code, because after a failed query the kept result says nothing about that
    // query.
    if (m_error)
        throw createConnectionLostException(failureCode(), false);
    if (accepted.contains(resultCode))
        return;
    // A refused "251" becomes "FS251". An empty code is in none of the accepted lists either and
    // ends up as the bare prefix.
    boost::shared_ptr<ErrorCode> errorCode = makeErrorCode(kServerErrorPrefix + resultCode);
    errorCode->parameters = parameters;
    throw createServerException(errorCode, false);
}

QString QueryManager::overwriteBaseUrl(const QString& url, const QString& from, const QString& to) {
    // QString::replace with an empty search text would insert `to` between the characters instead
    // of leaving the address alone.
    if (from.isEmpty())
        return url;
    QString result = url;
    // Not only a leading match is replaced: "abAB" with `from` "ab" and `to` "c" gives "cc".
    return result.replace(from, to, Qt::CaseInsensitive);
}

// Works on the caller's copy, so the kept answer retains the server's addresses and a second fetch
// starts from them again. The settings are read on each call, so a change applies from the next
// fetch on.
void QueryManager::overwritePackageUrls(QVector<DownloadPackage_T>& packages) {
    const GeneralSettingsRecord general = m_settings->getGeneralSettings();
    if (!general.urlOverwriteOn)
        return;
    for (DownloadPackage_T& package : packages)
        package.url =
            overwriteBaseUrl(package.url, general.baseUrlToOverwrite, general.baseUrlOverwriteChange);
}

void QueryManager::getAddCustomerResult(QString& resultCode) {
    resultCode = m_addCustomer;
    checkResult(resultCode, {kResultOk});
}

void QueryManager::getAuthenticateResult(ServerListResult<QString>& result) {
    result = m_authenticate;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getLatestMapResult(LatestMapInfo& result) {
    result = m_latestMap;
    const QStringList accepted = {kResultOk, kResult221};
    ErrorParameters parameters;
    // Only a refusal carries the date. "2024-05-01T10:00:00" is cut to "2024-05-01"; a text
    // without a "T" stays whole.
    if (!accepted.contains(result.resultCode) && !result.updateUntil.isEmpty())
        parameters[kDateKey] = result.updateUntil.section(QLatin1Char('T'), 0, 0);
    checkResult(result.resultCode, accepted, parameters);
}

// checkResult() can only let listed codes pass, so the test for a failed query is repeated here.
// Every code but "100" returns normally, and the caller reads it from resultCode.
void QueryManager::getMapVersionResult(QString& resultCode) {
    resultCode = m_mapVersion;
    if (m_error)
        throw createConnectionLostException(failureCode(), false);
    // Inverted: "100" means the device already has the newest map.
    if (resultCode == kResultOk)
        throw createServerException(makeErrorCode(kServerErrorPrefix + resultCode), false);
}

void QueryManager::getClientInfoResult(ClientInfoResult& result) {
    result = m_clientInfo;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getContentListResult(ContentListResult& result) {
    result = m_contentList;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getContentUrlResult(ServerListResult<DownloadPackage_T>& result) {
    result = m_contentUrl;
    checkResult(result.resultCode, {kResultOk});
    // Comes after the check, so a refused answer leaves with its addresses untouched.
    overwritePackageUrls(result.entries);
}

void QueryManager::getFtpUploadUrlResult(StringPair& result) {
    result = m_ftpUploadUrl;
    // The first string of the pair is the result code.
    checkResult(result.first, {kResultOk});
}

void QueryManager::getRegistrationListResult(ServerListResult<RegistrationRecord>& result) {
    result = m_registrationList;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getSoftwareVersionResult(SoftwareFileInfo& result) {
    result = m_softwareVersion;
    // Two codes return normally, so the caller has to look at result.resultCode to tell them
    // apart.
    checkResult(result.resultCode, {kResultOk, kResult103});
}

void QueryManager::getSoftwareVersion2Result(SoftwareVersionInfo& result) {
    result = m_softwareVersion2;
    checkResult(result.resultCode, {kResultOk, kResult103});
    // Without the flag: with the overwrite off both addresses are empty.
    const GeneralSettingsRecord general = m_settings->getGeneralSettings();
    // With an empty search address this changes nothing, thanks to the early return in
    // overwriteBaseUrl().
    result.package.url =
        overwriteBaseUrl(result.package.url, general.baseUrlToOverwrite, general.baseUrlOverwriteChange);
}

void QueryManager::getRegisterAdditionalContentResult(RegistrationResult& result) {
    result = m_additionalContent;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getRegisterDeviceResult(RegistrationResult& result) {
    result = m_registerDevice;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getUpdateLatestMapResult(QString& resultCode) {
    resultCode = m_updateLatestMap;
    checkResult(resultCode, {kResultOk, kResult218});
}

void QueryManager::getUpdateRegistrationResult(RegistrationResult& result) {
    result = m_updateRegistration;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getUpgradeProductResult(RegistrationResult& result) {
    result = m_upgradeProduct;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getResolveSiteResult(WebsiteInfo& result) {
    result = m_resolveSite;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getContentCardUrlResult(WebsiteInfo& result) {
    result = m_contentCardUrl;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getDrfPackageResult(DrfPackageInfo& result) {
    result = m_drfPackage;
    ErrorParameters parameters;
    // Only this code gets the extra parameter; other refusals are raised with an empty set.
    if (result.resultCode == kResult251)
        parameters[kRestoreNumberKey] = kRestoreNumberValue;
    checkResult(result.resultCode, {kResultOk}, parameters);
    overwritePackageUrls(result.packages);
}

// Reports by return value and does not throw: an empty string means success, anything else is the
// error code, so "100" gives "" and "251" gives "FS251".
QString QueryManager::getNotifyClientEventResult() {
    if (m_error)
        return failureCode();
    // An answer without a readable code must not fall through, or the bare prefix would be
    // returned as an error code.
    if (m_clientEventResult.isEmpty())
        return CG2009;
    return m_clientEventResult == kResultOk ? QString() : kServerErrorPrefix + m_clientEventResult;
}

// Does not call checkResult(), so nothing is thrown here: the caller gets the kept answer as it
// is, with its result code.
void QueryManager::getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) {
    result = m_deviceInformation;
}

} // namespace ZorivanLorix
