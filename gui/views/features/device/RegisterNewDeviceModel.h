#pragma once
// What the naming dialog shows (register or rename) and the name the user confirmed.

#include <QString>

#include "gui/errors/Model.h"

namespace ZorivanLorix {

struct RegisterNewDeviceModel : Model {
    QString infoLine1;   // device name and drive letter
    QString infoLine2;   // proposed or current registration name
    QString infoLine3;   // "Version:" and the device software version
    QString title;       // empty: the view keeps its own header
    QString description; // empty: the view keeps its own prompt
    QString newName;     // the entered name, trimmed; set when the view hands the model back
    QString initialName; // the text the name field starts with
    bool showHint = true;
};

} // namespace ZorivanLorix
