#pragma once
// Turns an error code into its dialog: the catalogue's model, shown in the error view.

#include <boost/shared_ptr.hpp>

#include "gui/errors/ErrorCode.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class ErrorHandlerController {
public:
    ErrorHandlerController(const boost::shared_ptr<IView>& view, const boost::shared_ptr<ErrorDataReader>& dataReader);
    ~ErrorHandlerController();

    // The user's ViewResult; a status-only entry answers Ok without showing anything.
    int handle(const boost::shared_ptr<ErrorCode>& errorCode);
    void abortView();

private:
    boost::shared_ptr<IView> m_view;
    boost::shared_ptr<ErrorDataReader> m_dataReader;
};

} // namespace ZorivanLorix
