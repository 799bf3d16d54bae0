// Linked into every program of a sanitizer build. The environment (ASAN_OPTIONS, UBSAN_OPTIONS) still
// overrides these.
//
// 86 is no exit code the back end or a test program uses on its own, so a black-box test that expects
// the back end's 1 or 255 cannot pass by accident when the run really ended in a sanitizer report.

extern "C" {

const char* __asan_default_options() {
    return "exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:"
           "check_initialization_order=1";
}

const char* __ubsan_default_options() {
    return "exitcode=86:halt_on_error=1:print_stacktrace=1";
}

const char* __lsan_default_options() {
    return "exitcode=86";
}
}
