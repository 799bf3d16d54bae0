#pragma once
// What the decoder process keeps once its image readers are loaded: no new privileges, and a system-call
// filter (Debian's libseccomp) that lets through only the calls its decoding makes. A picture that made
// the decoder run code of its own still cannot open a file, make a connection, start a program or map
// new code: the kernel kills the process at the first call outside the list.

namespace ZorivanLorix {

// Confines the calling process for good; false when the kernel did not take the filter (nothing is
// confined then, and the caller must not decode).
bool confineDecoder();

} // namespace ZorivanLorix
