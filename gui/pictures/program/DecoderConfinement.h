#pragma once
// What the decoder process keeps once its image readers are loaded: no new privileges, and a system-call
// filter (Debian's libseccomp) that lets through only the calls its decoding makes. A picture that made
// the decoder run code of its own still cannot open a file, make a connection, start a program or map
// new code: the kernel kills the process at the first call outside the list. The sanitizer build's
// decoder, whose runtime makes calls of its own beside the decoding, has a filter that lets every call
// through but those that reach outside the process (opening a file, a socket or a connection, starting a
// program), which end it there too.

namespace ZorivanLorix {

// Confines the calling process for good; false when the kernel did not take the filter (nothing is
// confined then, and the caller must not decode).
bool confineDecoder();

} // namespace ZorivanLorix
