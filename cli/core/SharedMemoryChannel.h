#pragma once
// The named segment the GUI and the back end exchange whole documents through: a 32-bit lock word and
// an 8 MiB NUL-terminated text area (layout in platform/SharedSegmentLayout.h, shared with the GUI).

#include <memory>
#include <string>
#include <tinyxml2.h>

namespace ZorivanLorix {

class SharedMemoryChannel {
public:
    explicit SharedMemoryChannel(const std::string& name);
    ~SharedMemoryChannel();
    // A new segment of the name, made exclusively and private to this user; a stale one is removed
    // first when it is the user's own private one. -1 when any other segment holds the name.
    int create();
    // -1 as well when the segment is not the effective user's own or is open to group or others.
    int open();
    int write(const char* text);
    int read(std::string& text);
    // True while the segment's name still leads to the segment this channel has open (nobody removed
    // or replaced it since).
    bool isStillNamed() const;

private:
    struct Impl;
    std::string m_name;
    bool m_named = false;
    bool m_open = false;
    std::unique_ptr<Impl> m_impl;
};

// Stores the document in the segment named workFolderName (creating the segment when it is gone) and
// echoes it, followed by a NUL byte, on standard output.
bool writeXmlToSharedMemory(const tinyxml2::XMLDocument& document);
// An answer document: into the segment, or in file mode as <work folder>/ud_<root name>.xml.
bool writeAnswerDocument(const tinyxml2::XMLDocument& document);

} // namespace ZorivanLorix
