#pragma once
// From the protocol's path texts to the native paths the system uses, and which native work paths
// can be trusted.

#include <string>

namespace ZorivanLorix {

// Native form of a drive or PC path (letter to mount folder, "\" to "/"); empty when it does not resolve.
std::string nativePath(const std::wstring& path);
// The same for an operation on what already exists (look at, open, read, delete): a drive found present a
// moment ago counts as present without another look (see the platform layer).
std::string nativePathOfExisting(const std::wstring& path);
// The same for an operation on the entry itself (remove it, look at it): a final symbolic link is the
// link, wherever it leads.
std::string nativeEntryPath(const std::wstring& path);
// False when a native path exists but is a symbolic link or belongs to another user: work folders and
// the named files in them are shared with the GUI through a public temp folder and must not be
// redirected by anyone else. A missing path is fine.
bool isTrustedWorkPath(const std::string& native);

} // namespace ZorivanLorix
