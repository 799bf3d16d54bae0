#pragma once
// The digest GET_INFO gives a map file: the MD5 of its first 102,400 bytes, as 32 upper-case hex
// digits, exactly what md5OfFileStart gives. Kept here with a fully unrolled transform because the map
// scan digests thousands of files per command and must keep pace with the system's md5sum.

#include <string>

namespace ZorivanLorix {

// Empty when the file cannot be opened or read (a read error is logged as md5OfFileStart logs it).
std::wstring mapDigest(const std::wstring& path);

} // namespace ZorivanLorix
