#pragma once
// The one way to raise a GUI error: each factory logs a line and, but for device exceptions and
// suppressed raises, first reports the failure to the account server as a client event.

#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

boost::shared_ptr<DeviceException> createDeviceException(const QString& code);
boost::shared_ptr<ApplicationException> createApplicationException(const QString& code, bool suppressNotification);
boost::shared_ptr<ServerException> createServerException(const boost::shared_ptr<ErrorCode>& errorCode,
                                                         bool suppressNotification);
boost::shared_ptr<CliException> createClientException(const boost::shared_ptr<ErrorCode>& errorCode,
                                                      bool suppressNotification);
boost::shared_ptr<CriticalApplicationException> createCriticalApplicationException(const QString& code,
                                                                                   bool suppressNotification);
boost::shared_ptr<ConnectionLostException> createConnectionLostException(const QString& code,
                                                                         bool suppressNotification);

} // namespace ZorivanLorix
