#pragma once
// The text of the device's update registry made into its entries as it is gone through once, by the
// rules of the document parser: the entries are those the parsed document gave, but no document is
// built (a registry of a package of tens of thousands of files is megabytes, and its document several
// times that).

#include <string>
#include <vector>

#include "cli/device/UpdateEntry.h"

namespace ZorivanLorix {

// False when the parser refuses the text. Nameless entries are not given; file and XML-file paths that
// would leave the storage root are dropped and logged.
bool readRegistryText(const std::string& text, std::vector<UpdateEntry>& entries);

} // namespace ZorivanLorix
