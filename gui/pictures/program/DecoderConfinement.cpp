#include "gui/pictures/program/DecoderConfinement.h"

#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "gui/pictures/PictureBounds.h"

namespace ZorivanLorix {

namespace {
// The system call's argument of that index is `value`.
scmp_arg_cmp argumentIs(unsigned index, scmp_datum_t value) {
    return {index, SCMP_CMP_EQ, value, 0};
}

class Filter {
public:
    // What a call no rule names does: SCMP_ACT_KILL_PROCESS ends the whole process, with SIGSYS.
    explicit Filter(uint32_t otherCalls) : m_context(seccomp_init(otherCalls)) {}
    ~Filter() {
        if (m_context)
            seccomp_release(m_context);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    void allow(int call) { take(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 0)); }
    void allowWhen(int call, scmp_arg_cmp condition) {
        take(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 1, condition));
    }
    void allowWhen(int call, scmp_arg_cmp condition, scmp_arg_cmp other) {
        take(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 2, condition, other));
    }
    void forbid(int call) { take(seccomp_rule_add(m_context, SCMP_ACT_KILL_PROCESS, call, 0)); }
    bool load() { return m_context && m_fine && seccomp_load(m_context) == 0; }

private:
    void take(int result) { m_fine = m_fine && result == 0; }

    scmp_filter_ctx m_context;
    bool m_fine = true;
};

// The calls a decode makes, found by tracing the decoder over PNG (indexed, grey, 16-bit, interlaced,
// with alpha), JPEG (baseline, progressive, grey, CMYK, with an orientation), GIF (transparent,
// interlaced) and BMP (indexed, run-length, 16- and 32-bit) pictures, small ones and large ones, kept as
// they are and reduced, and over the hostile pictures of the tests, which end at the process's limits.
void allowDecoding(Filter& filter) {
    // The channel (standard input and output) and what the readers warn of (standard error).
    filter.allowWhen(SCMP_SYS(read), argumentIs(0, STDIN_FILENO));
    filter.allowWhen(SCMP_SYS(write), argumentIs(0, STDOUT_FILENO));
    filter.allowWhen(SCMP_SYS(write), argumentIs(0, STDERR_FILENO));
    // Memory, never executable; the allocator also moves a large block it grows (realloc), which the
    // traces did not meet but a reader that grows a buffer may.
    filter.allowWhen(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.allow(SCMP_SYS(munmap));
    filter.allow(SCMP_SYS(mremap));
    filter.allow(SCMP_SYS(brk));
    filter.allow(SCMP_SYS(futex));
    // The limits of each picture: its processor time so far, the process's own limits, and the timer of
    // a first look.
    filter.allowWhen(SCMP_SYS(getrusage), argumentIs(0, RUSAGE_SELF));
    filter.allowWhen(SCMP_SYS(prlimit64), argumentIs(0, 0));
    filter.allowWhen(SCMP_SYS(setitimer), argumentIs(0, ITIMER_PROF));
    // Qt's thread pool counts the processors once, when a picture is first reduced (it starts no thread
    // for an icon's few rows).
    filter.allow(SCMP_SYS(sched_getaffinity));
    filter.allow(SCMP_SYS(exit_group));
    // An abort (an allocation that fails where nothing can be thrown) ends the process by its own signal,
    // as a process over its memory; no other process can be signalled.
    filter.allow(SCMP_SYS(rt_sigprocmask));
    filter.allow(SCMP_SYS(getpid));
    filter.allow(SCMP_SYS(gettid));
    filter.allowWhen(SCMP_SYS(tgkill), argumentIs(0, scmp_datum_t(::getpid())), argumentIs(2, SIGABRT));
}

// The sanitizer build only: every call but those that reach outside the process, which end it as they
// do in the program's own build. A sanitizer's report, which reads where the process's code lies, then
// ends the process by the filter instead.
void forbidReachingOut(Filter& filter) {
    for (const int call :
         {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat), SCMP_SYS(open_by_handle_at),
          SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(accept), SCMP_SYS(accept4),
          SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(ptrace)})
        filter.forbid(call);
}
} // namespace

bool confineDecoder() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // The sanitizer's runtime makes calls of its own beside the decoding: it maps and protects memory of
    // its own, probes memory through a pipe of its own, and a report reads where the process's code lies.
    if (kAddressSanitized) {
        Filter filter(SCMP_ACT_ALLOW);
        forbidReachingOut(filter);
        return filter.load();
    }
    Filter filter(SCMP_ACT_KILL_PROCESS);
    allowDecoding(filter);
    return filter.load();
}

} // namespace ZorivanLorix
