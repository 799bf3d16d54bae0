#pragma once
// The texts the shell's pages and flows share, as translation keys of the manager's context.

#include <QString>

namespace ZorivanLorix {

extern const char* const kWelcomeTitleKey;      // "1313||Welcome"
extern const char* const kSelectFunctionKey;    // "1312||Select the function you want."
extern const char* const kOkKey;                // "1500||OK"
extern const char* const kUpdateSoftwareKey;    // "1326||Update Software"

// A key of the manager's context, translated.
QString shellText(const char* key);

} // namespace ZorivanLorix
