#pragma once
// The rules for path texts that every layer shares: what separates components (both "\" and "/", as
// device paths keep the Windows form and PC paths are native), how a root and a relative path are
// joined, and what one name may hold.

#include <string>

namespace ZorivanLorix {

// "\" or "/".
bool isPathSeparator(wchar_t c);
// C0 controls, DEL and C1 controls: never part of a name we create or look up.
bool isControlCharacter(wchar_t c);
bool hasControlCharacter(const std::wstring& text);
// One name: not empty, not "." or "..", no separator, no drive colon, no control character.
bool isSingleName(const std::wstring& name);
// How a path below a root is written out.
enum class PathJoin {
    // The device's own form: root + "\" + relative, without doubling a separator the root already ends
    // with.
    device,
    // The form the back end gives a file in its results and reports (the extraction's result, FILE and
    // fileName values, the data commands' answers): root as given + "/" + relative.
    slash,
};
// The one join of a root (a storage root, a folder below one) and a path below it. The path is taken as
// it is: putting a device path in its form is clientPathForm's (ConfinedPaths.h).
std::wstring joinDevicePath(const std::wstring& root, const std::wstring& relative,
                            PathJoin form = PathJoin::device);
// Every "/" becomes "\".
void toBackslashes(std::wstring& text);
// The text with every "\" made "/".
std::wstring forwardSlashes(std::wstring text);

} // namespace ZorivanLorix
