#pragma once
// An error code of the catalogue ("CB…", "CG…", "FS…") with the values for its texts' placeholders.

#include <QMap>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <map>

namespace ZorivanLorix {

// Placeholder name without brackets ("PATH" fills "[PATH]") -> value.
using ErrorParameters = std::map<QString, QString>;

struct ErrorCode {
    QString code;
    ErrorParameters parameters;
    // For a failed back-end operation: its final status and the status reported before it, so that
    // callers tell an abort (8) or a failed validation (17) apart; 0 otherwise.
    int finalStatus = 0;
    int previousStatus = 0;
};

// A new ErrorCode with this code and no parameters.
boost::shared_ptr<ErrorCode> makeErrorCode(const QString& code);

// The texts of one client event for the account server (eventKey, resultCode, fileName, …).
using GuiEventMap = QMap<QString, QString>;

// A short free text that the next notifying exception factory sends as "fileName", then empties.
extern QString pendingErrorDetail;

} // namespace ZorivanLorix
