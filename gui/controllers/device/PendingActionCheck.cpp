#include "gui/controllers/device/PendingActionCheck.h"

#include <QFile>
#include <QFileInfo>

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"

namespace ZorivanLorix {

QString pendingActionErrorCode(const QString& actionType) {
    static const struct {
        const char* actionType;
        const char* code;
    } table[] = {
        {"INSTALL_PACKAGE", "CG2032"}, {"UPGRADE_DEVICE", "CG2039"},  {"RESTORE_BACKUP", "CG2033"},
        {"RESTORE_DEVICE", "CG2034"},  {"UPDATE_SOFTWARE", "CG2035"}, {"UNINSTALL_PACKAGE", "CG2038"},
    };
    for (const auto& row : table) {
        if (actionType == QLatin1String(row.actionType))
            return QLatin1String(row.code);
    }
    return QString();
}

bool reportPendingAction(const QString& driveLetter, int& viewResult) {
    const QString path = deviceRootFilePath(driveLetter, kPendingActionFileName);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    const ActionRecord record = parseActionXml(&file);
    file.close();
    // Deleted before the dialog: the unfinished operation is reported once, whatever the user does.
    QFile::remove(path);

    const QString code = pendingActionErrorCode(
        record.count(QStringLiteral("actionType")) ? record.at(QStringLiteral("actionType")) : QString());
    boost::shared_ptr<ErrorCode> errorCode = makeErrorCode(code);
    errorCode->parameters = record;
    // A record of no known operation (or one that could not be read) has no code to report: the account
    // server takes a client event only with its result code, so the user is told and the server is not.
    viewResult = handleException(createClientException(errorCode, code.isEmpty()));
    return true;
}

} // namespace ZorivanLorix
