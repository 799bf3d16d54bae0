/*
 * Keeps the shared texts as untranslated keys and looks each up when shellText() is called, so the
 * result follows the translators installed at that moment.
 */
#include "gui/shell/ShellTexts.h"

#include <QCoreApplication>

namespace ZorivanLorix {

// QT_TRANSLATE_NOOP only marks the literal for extraction; the pointer holds the key itself.
const char* const kWelcomeTitleKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1313||Welcome");
const char* const kSelectFunctionKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1312||Select the function you want.");
const char* const kOkKey = QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1500||OK");
const char* const kUpdateSoftwareKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1326||Update Software");

// The context has to equal the one in the marked keys. Without a match Qt returns the key
// unchanged, so the user would read "1500||OK".
QString shellText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::UserInteractionManager", key);
}

} // namespace ZorivanLorix
