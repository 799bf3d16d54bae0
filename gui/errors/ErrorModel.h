#pragma once
// What the error dialog shows for one error code.

#include <QString>
#include <list>

#include "gui/errors/Model.h"

namespace ZorivanLorix {

enum ErrorKind { ErrorKindNotice = 0, ErrorKindWarning = 1, ErrorKindError = 2, ErrorKindStatusOnly = 3 };

struct ErrorButton {
    int result; // a ViewResult
    QString caption;
};

struct ErrorModel : Model {
    QString code;
    QString header;
    int kind = ErrorKindError;
    QString description;
    QString solution;
    QString linkText;
    QString link; // empty, or a complete HTML anchor
    std::list<ErrorButton> buttons;
};

} // namespace ZorivanLorix
