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
// root + "\" + relative, without doubling a separator the root already ends with.
std::wstring joinDevicePath(const std::wstring& root, const std::wstring& relative);
// Every "/" becomes "\".
void toBackslashes(std::wstring& text);
// The text with every "\" made "/".
std::wstring forwardSlashes(std::wstring text);

} // namespace ZorivanLorix
