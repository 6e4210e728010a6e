# Sourced by the build and test scripts: each phase's time in seconds is
# appended to the file KX_PHASE_LOG names, if any, as "<phase>\t<seconds>",
# so that .ci/run can say where a run's time went.
phase_begin() {
    kx_phase_name=$1
    kx_phase_start=$SECONDS
}
phase_end() {
    if [ -n "${KX_PHASE_LOG:-}" ]; then
        printf '%s\t%s\n' "$kx_phase_name" "$((SECONDS - kx_phase_start))" >>"$KX_PHASE_LOG"
    fi
}
