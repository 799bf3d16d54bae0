#pragma once
// An install description's text made into its records as the text is gone through once, by the rules of
// the document parser: the records it gives are those the parsed document would give, but no document
// is built, so a description costs its text and its records (a document of a description of tens of
// thousands of files took twenty times its text).

#include <string>

#include "cli/install/InstallRecords.h"

namespace ZorivanLorix {

enum class DescriptionReading {
    Read,
    Unparsable,  // the parser refuses the text
    NoInstall,   // no element "install" among the document's own
    RefusedPath, // a device path leaves its storage root, names the pending-action file, or a folder
                 // removal names the root itself
};

// The records are complete only when the result is Read. `refusedPath` names the first refused path in
// the order of the records: the updates in turn, and in each its files before its XML entries.
DescriptionReading readInstallDescription(const std::string& text, InstallDescriptionRecords& records,
                                          std::wstring& refusedPath);

} // namespace ZorivanLorix
