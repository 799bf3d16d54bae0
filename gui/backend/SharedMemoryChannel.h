#pragma once
// The GUI's side of the segment it shares with the back end: the command document goes in, status
// reports and answers come back (layout and lock in platform/SharedSegmentLayout.h). Every failure is
// a boost::interprocess::interprocess_exception for the caller to log with its own number. Users open
// the segment right before each read or write, since the back end may have made it anew.

#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <cstddef>
#include <functional>
#include <string>

namespace ZorivanLorix {

// A segment of the name exists but another user owns it or group or others may open it: whoever made
// it could read every document and put commands of its own in. It is never used, never removed.
class ForeignSegmentError : public boost::interprocess::interprocess_exception {
public:
    ForeignSegmentError() : interprocess_exception("the shared segment is not this user's own") {}
};

class SharedMemoryChannel {
public:
    explicit SharedMemoryChannel(const std::string& name);
    ~SharedMemoryChannel();

    // A new, empty segment of the name, made exclusively and readable by this user only. A left-over
    // one is removed first when it is this user's own; any other raises ForeignSegmentError.
    void create();
    // Opens the segment of the name; ForeignSegmentError when it is not this user's private segment.
    void open();
    // True when a segment of the name was removed; another user's is left alone.
    bool remove();
    // A text that would not fit with its NUL is not written and leaves the segment as it was.
    void write(const std::string& text);
    // The segment's text up to its NUL; always true (failures raise).
    bool read(std::string& text);
    // Its first `most` bytes at most (a long answer's root is known without touching all of it).
    bool read(std::string& text, std::size_t most);
    // At most `most` bytes of it from byte `from` on (a long answer copied a part at a time).
    bool read(std::string& text, std::size_t from, std::size_t most);

    // Whether a back end this GUI started runs now. A lock held longer than the lock time-out while
    // none runs was left by a back end that died holding it, and is freed. The default asks the
    // process list for a LorixCLI child of this process.
    using BackendCheck = std::function<bool()>;
    static void setBackendRunningCheck(const BackendCheck& check);

private:
    std::string m_name;
    boost::interprocess::shared_memory_object m_segment;
};

} // namespace ZorivanLorix
