#pragma once
// Opens a package archive for minizip with a reader of its own. minizip's standard reader goes through
// a stdio stream of 4 KiB that every seek empties, and reads each header field a byte at a time through
// it: a package of thousands of small entries cost a seek and a read of the central directory, a seek
// back and a read of the data for every entry. This reader keeps two windows of the file in memory (one
// usually over the central directory, the other over the entries' data), so those reads are served from
// memory and the file is read in large pieces.

#include <string>
#include <sys/stat.h>

#include <minizip/unzip.h>

namespace ZorivanLorix {

// The archive at the native path, opened for reading the way every file from outside is opened (a FIFO
// or a device under the name is refused at once); null when it cannot be opened or is no archive.
// `opened`, when given, receives the look at the opened file.
unzFile openZipForReading(const std::string& nativePath, struct stat* opened = nullptr);

// The archive read through `descriptor`, an open regular file that the caller keeps (the archive reads
// through a copy of it, closed with the archive), never through a name: what is read is that very file,
// whatever its name names meanwhile. `nativePath` only names it. Null when it is no archive.
unzFile openZipThrough(int descriptor, const std::string& nativePath);

// Tests put a reader of their own in place of this one (a table whose open function gets the native
// path); nullptr restores it. Archives opened before keep the reader they were opened with, and one read
// through a descriptor always has this one.
void setZipReaderStandIn(const zlib_filefunc64_def* standIn);

} // namespace ZorivanLorix
