/*
 * Builds the GUI's exception objects and records the failure on the way. Five of the six factories
 * go through announce, which puts the event key and the code into a map, hands it to
 * NotifyGuiEvents and then writes the log line; the device factory writes its log line itself. The
 * factories return the exception and leave the throw to the caller. They share pendingErrorDetail,
 * which has to be set before the factory call whose report should carry it.
 */
#include "gui/errors/ExceptionFactories.h"

#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"
#include "gui/errors/NotifyGuiEvents.h"

namespace ZorivanLorix {

// Extra text for the next report. It stays pending across suppressed raises and device exceptions,
// as neither reaches the code that takes it.
QString pendingErrorDetail;

boost::shared_ptr<ErrorCode> makeErrorCode(const QString& code) {
    boost::shared_ptr<ErrorCode> errorCode(new ErrorCode);
    errorCode->code = code;
    return errorCode;
}

namespace {
// Reports the failure to the server unless suppressed, then logs it. The report goes out without
// waiting (but a critical one, see NotifyGuiEvents::reportFailure): the failure's dialog, or the flow's
// next step, never waits for a server that may be the failure itself.
void announce(const QString& eventKey, const QString& code, bool suppressNotification,
              const QString& logPrefix, bool critical = false) {
    if (!suppressNotification) {
        GuiEventMap event;
        event[kEventKey] = eventKey;
        event[kResultCode] = code;
        // Cleared before the report goes out, so the text travels with one event and not with the
        // next failure too.
        if (!pendingErrorDetail.isEmpty()) {
            event[kFileNameKey] = pendingErrorDetail;
            pendingErrorDetail.clear();
        }
        NotifyGuiEvents().reportFailure(event, critical);
    }
    GuiLogger::instance()->addEntry(logPrefix + code);
}
} // namespace

boost::shared_ptr<DeviceException> createDeviceException(const QString& code) {
    GuiLogger::instance()->addEntry(QStringLiteral("Device exception created: ") + code);
    return boost::shared_ptr<DeviceException>(new DeviceException(code));
}

boost::shared_ptr<ApplicationException> createApplicationException(const QString& code,
                                                                   bool suppressNotification) {
    announce(kEventLorixGui, code, suppressNotification, QStringLiteral("Application exception created: "));
    return boost::shared_ptr<ApplicationException>(new ApplicationException(code));
}

// errorCode must not be null, as its code is read first. The exception shares the object, so a
// later change to it shows in getErrorCode().
boost::shared_ptr<ServerException> createServerException(const boost::shared_ptr<ErrorCode>& errorCode,
                                                         bool suppressNotification) {
    announce(kEventLorixServer, errorCode->code, suppressNotification,
             QStringLiteral("Server exception created: "));
    return boost::shared_ptr<ServerException>(new ServerException(errorCode));
}

boost::shared_ptr<CliException> createClientException(const boost::shared_ptr<ErrorCode>& errorCode,
                                                      bool suppressNotification) {
    announce(kEventLorixGui, errorCode->code, suppressNotification,
             QStringLiteral("Client exception created: "));
    return boost::shared_ptr<CliException>(new CliException(errorCode));
}

boost::shared_ptr<CriticalApplicationException>
createCriticalApplicationException(const QString& code, bool suppressNotification) {
    // The final true makes announce wait for the report, so the log line and the return come after
    // that wait.
    announce(kEventLorixGui, code, suppressNotification,
             QStringLiteral("Critical application exception created: "), true);
    return boost::shared_ptr<CriticalApplicationException>(new CriticalApplicationException(code));
}

boost::shared_ptr<ConnectionLostException> createConnectionLostException(const QString& code,
                                                                         bool suppressNotification) {
    announce(kEventLorixGui, code, suppressNotification,
             QStringLiteral("Connection lost exception created: "));
    return boost::shared_ptr<ConnectionLostException>(new ConnectionLostException(code));
}

} // namespace ZorivanLorix
