#include "gui/controllers/device/PendingActionCheck.h"

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/OutsideFile.h"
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
    if (deviceRootFilePath(driveLetter, kPendingActionFileName).isEmpty())
        return false;
    const OutsideFolder root = OutsideFolder::openDeviceFolder(driveLetter.left(2));
    OutsideFile file = root.openFile(kPendingActionFileName, OutsideKind::PendingActionRecord);
    // Only a file is a record; anything else under its name (a folder, a FIFO, a link) is left alone.
    if (file.state() == OutsideFile::Missing || file.state() == OutsideFile::NotRegular)
        return false;
    // One too large or that cannot be read is a record of no known operation.
    QByteArray text;
    file.readAll(text);
    file.file().close();
    const ActionRecord record = parseActionXml(text);
    // Deleted before the dialog: the unfinished operation is reported once, whatever the user does.
    root.removeFile(kPendingActionFileName);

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
