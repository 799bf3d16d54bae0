/*
 * Builds the error code for a failed back-end run from its status values. The overload for a
 * record does the mapping; the one for a status document parses the text, fills a record and hands
 * it on, or falls back to the generic code -1. The parameters are written in layers, each able to
 * replace the one before: the common values, the set for status 10, the causes, then the file
 * name. That order has to stay.
 */
#include "gui/backend/BackendResultCheck.h"

#include "gui/backend/BackendAnswer.h"
#include "gui/backend/OperationTypes.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadTexts.h"

namespace ZorivanLorix {

namespace {
// An empty value adds no key and leaves an earlier one as it is, so a later layer replaces only
// what it really has.
void setWhenPresent(ErrorParameters& parameters, const QString& key, const QString& value) {
    if (!value.isEmpty())
        parameters[key] = value;
}

// A text that is empty or no number counts as 0. With "3000000" and "2000000" the sum 5000000 goes
// to the formatter, so the sum is rounded once and not its parts.
QString summedMegabytes(const QString& first, const QString& second) {
    return formatMegabytesDecimal(
        QString::number(first.trimmed().toLongLong() + second.trimmed().toLongLong()));
}
} // namespace

bool isBackendFailureStatus(int stat) {
    return stat == 16 || stat == kAbortStatus || stat == 7 || stat == -1 || stat == 10;
}

boost::shared_ptr<ErrorCode> backendFailureCode(BackendStatusRecord& record) {
    boost::shared_ptr<ErrorCode> errorCode =
        makeErrorCode(kBackendErrorPrefix + QString::number(record.exitCode));
    errorCode->finalStatus = record.stat;
    errorCode->previousStatus = record.previousStat;
    ErrorParameters& parameters = errorCode->parameters;

    setWhenPresent(parameters, kNeededSpaceSoftwareStorage, record.description4);
    setWhenPresent(parameters, kNeededSpaceContentStorage, record.attribute4);
    setWhenPresent(parameters, kAvailableSpaceSoftwareStorage, record.description5);
    setWhenPresent(parameters, kAvailableSpaceContentStorage, record.attribute5);
    setWhenPresent(parameters, kAvailableSpacePostInstSoftwareStorage, record.description6);
    setWhenPresent(parameters, kAvailableSpacePostInstContentStorage, record.attribute6);
    setWhenPresent(parameters, kPathKey, record.PATH);
    setWhenPresent(parameters, kDriveKey, record.DRIVE);
    setWhenPresent(parameters, kFileKey, record.FILE);
    setWhenPresent(parameters, kPathSizeKey, record.PATH_SIZE);
    // A size without a unit is converted and the unit set in the record itself, before the unit is
    // copied into the parameters below. A size that came with its unit stays as sent.
    if (!record.PATH_SIZE.isEmpty() && record.UNIT.isEmpty()) {
        parameters[kPathSizeKey] = formatMegabytesDecimal(record.PATH_SIZE);
        record.UNIT = statusProgressText(QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1728||MB"));
    }
    setWhenPresent(parameters, kUnitKey, record.UNIT);

    // Status 10 has its own set of keys, so what was gathered above is thrown away. The needed
    // space is not in the record: it is the missing plus the available space, 300 missing and 200
    // available giving 500.
    if (record.stat == 10) {
        parameters.clear();
        parameters[QStringLiteral("DRIVENAMEINT")] = record.PATH;
        parameters[QStringLiteral("AVAILABLESPACEINT")] = formatMegabytesDecimal(record.description5);
        parameters[QStringLiteral("MISSINGSPACEINT")] = formatMegabytesDecimal(record.description4);
        parameters[QStringLiteral("NEEDEDSPACEINT")] =
            summedMegabytes(record.description4, record.description5);
        parameters[QStringLiteral("DRIVENAMEEXT")] = record.FILE;
        parameters[QStringLiteral("AVAILABLESPACEEXT")] = formatMegabytesDecimal(record.attribute5);
        parameters[QStringLiteral("MISSINGSPACEEXT")] = formatMegabytesDecimal(record.attribute4);
        parameters[QStringLiteral("NEEDEDSPACEEXT")] = summedMegabytes(record.attribute4, record.attribute5);
    }
    // Why the job failed, where the status says it: the window of that cause replaces the code's own, the
    // space figures of a storage's shortage included.
    for (const auto& cause : record.causes)
        setWhenPresent(parameters, cause.first, cause.second);
    if (record.exitCode == 1289)
        parameters[kFileNameKey] = record.fileName;
    return errorCode;
}

boost::shared_ptr<ErrorCode> backendFailureCode(const QByteArray& statusDocument) {
    TopLevelDocument document;
    if (!document.parse(statusDocument))
        return makeErrorCode(kBackendErrorPrefix + QStringLiteral("-1"));
    BackendStatusRecord record;
    // Read before the exit code is checked, because the fallback below still needs the record's
    // status.
    readBackendStatusValues(document, record);
    bool numeric = false;
    // A missing exitCode element yields an empty text, which fails the conversion just as a text
    // such as "abc" does.
    document.children.value(QStringLiteral("exitCode")).text.trimmed().toInt(&numeric);
    if (!numeric) {
        boost::shared_ptr<ErrorCode> unknown = makeErrorCode(kBackendErrorPrefix + QStringLiteral("-1"));
        if (document.has(QStringLiteral("stat")))
            unknown->finalStatus = record.stat;
        return unknown;
    }
    return backendFailureCode(record);
}

} // namespace ZorivanLorix
