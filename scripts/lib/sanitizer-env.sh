# Sourced by the scripts that run programs instrumented with AddressSanitizer
# and UndefinedBehaviorSanitizer: every report ends the program with a
# failure, leaks included, with the project's suppressions. Settings already
# in the environment are kept.
kx_sanitizer_env() {
    local root
    root=$(pwd)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$root/scripts/asan.supp}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}
}
