#pragma once
// The six exception classes of the GUI. They share no base on purpose: a catch site names the one
// class it handles, and a catch of one must never catch another. They are thrown as
// boost::shared_ptr to the class, made by the factories of ExceptionFactories.h.

#include <boost/shared_ptr.hpp>

#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

#define LORIX_EXCEPTION_CLASS(Name)                                                                      \
    class Name {                                                                                         \
    public:                                                                                              \
        explicit Name(const QString& code) : m_errorCode(makeErrorCode(code)) {}                         \
        explicit Name(const boost::shared_ptr<ErrorCode>& errorCode) : m_errorCode(errorCode) {}          \
        boost::shared_ptr<ErrorCode> getErrorCode() const { return m_errorCode; }                        \
                                                                                                         \
    private:                                                                                             \
        boost::shared_ptr<ErrorCode> m_errorCode;                                                        \
    };

LORIX_EXCEPTION_CLASS(ApplicationException)
LORIX_EXCEPTION_CLASS(CriticalApplicationException)
LORIX_EXCEPTION_CLASS(CliException)
LORIX_EXCEPTION_CLASS(ServerException)
LORIX_EXCEPTION_CLASS(DeviceException)
LORIX_EXCEPTION_CLASS(ConnectionLostException)

#undef LORIX_EXCEPTION_CLASS

} // namespace ZorivanLorix
