#include "gui/shell/ShellTexts.h"

#include <QCoreApplication>

namespace ZorivanLorix {

const char* const kWelcomeTitleKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1313||Welcome");
const char* const kSelectFunctionKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1312||Select the function you want.");
const char* const kOkKey = QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1500||OK");
const char* const kUpdateSoftwareKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1326||Update Software");
const char* const kDownloadPageTitleKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1322||Download maps and services");
const char* const kDownloadPageInfoKey = QT_TRANSLATE_NOOP(
    "ZorivanLorix::UserInteractionManager", "1426||Maps and services that you have already purchased can be "
                                            "found on the 'My Maps & Services' page. To "
                                            "be logged in automatically, save your MyZORIVAN login details "
                                            "under settings. More maps and services can be "
                                            "found in the corresponding categories.");

QString shellText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::UserInteractionManager", key);
}

} // namespace ZorivanLorix
