#include "gui/pictures/program/DecoderConfinement.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace ZorivanLorix {

namespace {
// Under the address sanitizer (the sanitizer build's tests) the runtime works beside the decoding: it
// maps and releases its own memory, and a report writes out where it happened.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class Filter {
public:
    // Every call outside the list ends the process (the whole process, with SIGSYS).
    Filter() : m_context(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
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
    filter.allowWhen(SCMP_SYS(read), SCMP_A0(SCMP_CMP_EQ, STDIN_FILENO));
    filter.allowWhen(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, STDOUT_FILENO));
    filter.allowWhen(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, STDERR_FILENO));
    // Memory, never executable; the allocator also moves a large block it grows.
    filter.allowWhen(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.allow(SCMP_SYS(munmap));
    filter.allow(SCMP_SYS(mremap));
    filter.allow(SCMP_SYS(brk));
    filter.allow(SCMP_SYS(futex));
    // The limits of each picture: its processor time so far, the process's own limits, and the timer of
    // a first look.
    filter.allowWhen(SCMP_SYS(getrusage), SCMP_A0(SCMP_CMP_EQ, RUSAGE_SELF));
    filter.allowWhen(SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, 0));
    filter.allowWhen(SCMP_SYS(setitimer), SCMP_A0(SCMP_CMP_EQ, ITIMER_PROF));
    // Qt's thread pool counts the processors once, when a picture is first reduced (it starts no thread
    // for an icon's few rows).
    filter.allow(SCMP_SYS(sched_getaffinity));
    filter.allow(SCMP_SYS(exit_group));
    filter.allow(SCMP_SYS(exit));
    // An abort (an allocation that fails where nothing can be thrown) ends the process by its own signal,
    // as a process over its memory.
    filter.allow(SCMP_SYS(rt_sigprocmask));
    filter.allow(SCMP_SYS(getpid));
    filter.allow(SCMP_SYS(gettid));
    filter.allowWhen(SCMP_SYS(tgkill), SCMP_A2(SCMP_CMP_EQ, SIGABRT));
}

// The sanitizer build only: what its runtime does beside the decoding (its allocator's own memory, which
// it gives back and protects) and for a report (where the process's code lies, the stack, the report
// itself on standard error). Opening files stays outside the list: a report then ends the process by the
// filter instead, and a test of the filter holds in that build too.
void allowSanitizerRuntime(Filter& filter) {
    filter.allow(SCMP_SYS(madvise));
    filter.allowWhen(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.allow(SCMP_SYS(sigaltstack));
    filter.allow(SCMP_SYS(rt_sigaction));
    filter.allow(SCMP_SYS(sched_yield));
}
} // namespace

bool confineDecoder() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    Filter filter;
    allowDecoding(filter);
    if (kSanitized)
        allowSanitizerRuntime(filter);
    return filter.load();
}

} // namespace ZorivanLorix
